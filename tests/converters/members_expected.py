#!/usr/bin/env python3
"""Writes what converting a fixture's TBmitpall must leave in members, member_prefs and
fees_members, worked out from the fixture's JSON truth with a Hebrew calendar of its own
(the arithmetic of Calendrical Calculations), independent of the program's code.

    members_expected.py tests/data/v1-sample.json tests/data/v1-sample.members-expected.json

The output holds every row of the three tables in id order, every column as SELECT * gives it
(text, or null), member_prefs once per interface language, and the count of abandoned rows.
"""
import datetime
import json
import os
import re
import sys

WHITE = " \t\n\v\f\r"

# ---------------------------------------------------------------- Hebrew calendar

HEBREW_EPOCH = -1373427  # fixed day number of 1 Tishrei of year 1


def elapsed_days(year):
    months = (235 * year - 234) // 19
    parts = 12084 + 13753 * months
    days = 29 * months + parts // 25920
    return days + 1 if (3 * (days + 1)) % 7 < 3 else days


def year_length_correction(year):
    ny0, ny1, ny2 = elapsed_days(year - 1), elapsed_days(year), elapsed_days(year + 1)
    if ny2 - ny1 == 356:
        return 2
    if ny1 - ny0 == 382:
        return 1
    return 0


def new_year(year):
    return HEBREW_EPOCH + elapsed_days(year) + year_length_correction(year)


def is_leap(year):
    return (7 * year + 1) % 19 < 7


def month_lengths(year):
    """Lengths of the months counted from Tishrei (1)."""
    length = new_year(year + 1) - new_year(year)
    heshvan = 30 if length % 10 == 5 else 29
    kislev = 29 if length % 10 == 3 else 30
    adar = [30, 29] if is_leap(year) else [29]
    return [30, heshvan, kislev, 29, 30] + adar + [30, 29, 30, 29, 30, 29]


def civil_to_hebrew(date):
    fixed = date.toordinal()
    year = date.year + 3760
    while new_year(year + 1) <= fixed:
        year += 1
    while new_year(year) > fixed:
        year -= 1
    rest = fixed - new_year(year)
    month = 1
    for length in month_lengths(year):
        if rest < length:
            break
        rest -= length
        month += 1
    return year, month, rest + 1


def hebrew_to_civil(year, month, day):
    fixed = new_year(year) + sum(month_lengths(year)[: month - 1]) + day - 1
    return datetime.date.fromordinal(fixed)


def add_hebrew_years(years, year, month, day):
    new = year + years
    if month > 6 and not is_leap(year) and is_leap(new):
        month += 1
    elif month > 6 and is_leap(year) and not is_leap(new):
        month -= 1
    day = min(day, month_lengths(new)[month - 1])
    return new, month, day


def target_month_day(date):
    year, month, day = civil_to_hebrew(date)
    if is_leap(year):
        month = {6: 20, 7: 30}.get(month, month - 1 if month > 7 else month)
    return month, day


def check_calendar():
    assert civil_to_hebrew(datetime.date(2009, 9, 19)) == (5770, 1, 1)
    assert civil_to_hebrew(datetime.date(2010, 1, 1)) == (5770, 4, 15)
    assert target_month_day(datetime.date(2011, 2, 14)) == (20, 10)
    assert target_month_day(datetime.date(2011, 3, 16)) == (30, 10)
    assert target_month_day(datetime.date(2011, 4, 1)) == (30, 26)
    assert target_month_day(datetime.date(2011, 9, 1)) == (12, 2)
    assert target_month_day(datetime.date(2010, 3, 1)) == (6, 15)
    assert add_hebrew_years(13, 5771, 6, 30) == (5784, 6, 30)
    assert add_hebrew_years(1, 5771, 6, 30) == (5772, 6, 29)
    assert add_hebrew_years(1, 5771, 7, 15) == (5772, 6, 15)
    assert hebrew_to_civil(5770, 1, 1) == datetime.date(2009, 9, 19)


# ---------------------------------------------------------------- source values


def to_int(text):
    match = re.match(r"[ \t\n\v\f\r]*([+-]?[0-9]+)", text)
    if not match:
        return 0
    return max(-(2**31), min(2**31 - 1, int(match.group(1))))


def mid(text, start, count):
    start = max(start, 0)
    count = max(count, 0)
    return text[start : start + count] if start < len(text) else ""


def parse_date(text):
    first = text.find("-")
    second = text.find("-", first + 1) if first + 1 < len(text) else -1
    year = to_int(mid(text, 0, first))
    month = to_int(mid(text, first + 1, second - first)) % 256
    day = to_int(mid(text, second + 1, 2)) % 256
    return year, month, day


def date_text(date):
    year, month, day = date
    return "%04d-%02d-%02d" % (year, month, day)


def as_date(parsed):
    year, month, day = parsed
    return datetime.date(year, month, day)  # the fixtures hold only real dates


NO_DATE = (1900, 1, 1)


class MissingColumn(Exception):
    pass


def no_nul(text):
    return text.split("\0", 1)[0]


# ---------------------------------------------------------------- the conversion

MEMBER_COLUMNS = (
    "id fname lname mname prefix suffix idnum phone cellphone email city address zip comment "
    "birth mitzva parasha parasha_id wedding fees sex married status ole kore chazan dover maftir "
    "father_id mother_id partner_id father_name mother_name partner_name partner_mother_name "
    "partner_father_name partner_birth picture deleted dead last_alia last_kria last_chazan "
    "last_dvar last_maftir"
).split()
MEMBER_DEFAULTS = {"parasha_id": -1, "fees": -1, "father_id": -1, "mother_id": -1, "partner_id": -1}
for name in "sex married status ole kore chazan dover maftir deleted dead".split():
    MEMBER_DEFAULTS[name] = 0


def as_cell(value):
    return None if value is None else str(value)


def convert(table, portion_names, english):
    columns = [c["name"] for c in table["columns"]]
    members = {0: {"id": 0}}
    prefs, fees = [], []
    errors = 0

    for raw in table["rows"]:
        def read(column):
            if column not in columns:
                raise MissingColumn(column)
            value = raw[columns.index(column)]
            return "" if value is None else value

        def trimmed(column):
            return read(column).strip(WHITE)

        def joined(first, separator, second):
            return first + separator + no_nul(second) if second else first

        def day_record(member_id, parsed, text, pref):
            month, day = target_month_day(as_date(parsed))
            prefs.append([member_id, text, pref, None, None, month, day])

        def obligation(member_id, parsed, comment):
            month, day = target_month_day(as_date(parsed))
            prefs.append([member_id, date_text(parsed), 0, no_nul(comment), None, month, day])

        try:
            member = {}
            member_id = to_int(read("ID"))
            member["id"] = member_id
            father = to_int(read("ID_aba"))
            member["father_id"] = father if father >= 1 else -1
            member["lname"], member["fname"], member["mname"] = read("family"), read("privt"), read("privt1")
            sex = 1 if to_int(read("min")) == 0 else 0
            member["sex"] = sex
            text = read("D_leda")
            birth = parse_date(text)
            member["birth"] = member["mitzva"] = ""
            if text and birth != NO_DATE:
                member["birth"] = date_text(birth)
                day_record(member_id, birth, member["birth"], -1)
                hebrew = add_hebrew_years(12 if sex == 1 else 13, *civil_to_hebrew(as_date(birth)))
                member["mitzva"] = hebrew_to_civil(*hebrew).strftime("%Y-%m-%d")
            member["partner_name"] = joined(trimmed("woman"), " ", trimmed("woman1"))
            member["dead"] = 1 if read("status") == "נפטר" else 0
            father_name = joined(trimmed("nam_av"), " ", trimmed("nam_av1"))
            mother_name = joined(trimmed("nam_em"), " ", trimmed("nam_em1"))
            member["father_name"], member["mother_name"] = father_name, mother_name
            for target, source in (("address", "address"), ("city", "city"), ("zip", "zip_cod"), ("comment", "הערה")):
                member[target] = read(source)
            member["phone"] = joined(trimmed("telephone"), ", ", trimmed("tel_work"))
            member["cellphone"] = read("selolar")
            member["married"] = 1 if to_int(read("married")) else 0
            text = trimmed("dat_married")
            member["wedding"] = ""
            if text:
                wedding = parse_date(text)
                if wedding != NO_DATE:
                    member["wedding"] = date_text(wedding)
                    day_record(member_id, wedding, member["wedding"], -2)
            text = trimmed("תאריך_עליה")
            member["last_alia"] = date_text(parse_date(text)) if text and parse_date(text) != NO_DATE else ""
            member["status"] = {"כהן": 2, "לוי": 1}.get(read("typ"), 0)
            fee = to_int(read("tariff"))
            member["email"] = read("Email")
            member["kore"] = member["chazan"] = 1 if to_int(read("חזן")) else 0
            member["dover"] = 1 if to_int(read("דבר_תורה")) else 0
            member["ole"] = 1 if to_int(read("cnst")) else 0
            portion = read("parashat_br_mitzva")
            member["parasha"] = portion
            key = portion.replace(" ", "").lower()
            member["parasha_id"] = 0
            for position, name in enumerate(portion_names):
                if name.replace(" ", "").lower() == key:
                    member["parasha_id"] = position
            member["idnum"] = read("zhot")
            member["partner_mother_name"] = joined(read("nam_am_woman"), " ", trimmed("nam_am_woman1"))
            member["partner_father_name"] = joined(read("nam_av_woman"), " ", trimmed("nam_av_woman1"))
            text = read("D_leda_woman")
            member["partner_birth"] = date_text(parse_date(text)) if text and parse_date(text) != NO_DATE else ""

            if member_id not in members:
                members[member_id] = {k: (no_nul(v) if isinstance(v, str) else v) for k, v in member.items()}
            fees.append([fee, member_id])

            titles = ("Father's Chiuv", "Mother's Chiuv") if english else ("חיוב אב", "חיוב אם")
            for column, title, name in (("det_P_av", titles[0], father_name), ("det_P_em", titles[1], mother_name)):
                text = trimmed(column)
                if not text:
                    continue
                comment = title + (" - " + no_nul(name) if name else "")
                parsed = parse_date(text)
                if parsed != NO_DATE:
                    obligation(member_id, parsed, comment)
            for group in "012":
                text = trimmed("תאריך_חיוב_לועזי" + group)
                if not text:
                    continue
                parsed = parse_date(text)
                if parsed == NO_DATE:
                    continue
                comment = no_nul(read("תיאור_חיוב" + group))
                comment = (comment + " - " + no_nul(read("שם_חיוב_ראשון" + group))).strip(WHITE)
                comment = (comment + " " + no_nul(read("שם_חיוב_שני" + group))).strip(WHITE)
                obligation(member_id, parsed, comment)
        except MissingColumn:
            errors += 1

    member_rows = []
    for member_id in sorted(members):
        values = dict(MEMBER_DEFAULTS)
        values.update(members[member_id])
        member_rows.append([as_cell(values.get(name)) for name in MEMBER_COLUMNS])
    pref_rows = [[str(i + 1)] + [as_cell(v) for v in row] for i, row in enumerate(prefs)]
    fee_rows = [[str(i + 1), str(fee), str(member)] for i, (fee, member) in enumerate(fees)]
    for row in pref_rows:  # valid target months only
        assert int(row[6]) > 0 and int(row[7]) > 0
    return member_rows, pref_rows, fee_rows, errors


def main():
    check_calendar()
    source, output = sys.argv[1], sys.argv[2]
    truth = json.load(open(source, encoding="utf-8"))
    here = os.path.dirname(os.path.abspath(__file__))
    vectors = json.load(open(os.path.join(here, "..", "data", "calendar-vectors.json"), encoding="utf-8"))
    names = vectors["ParashaNames"]
    assert len(names) == 120
    table = next(t for t in truth["tables"] if t["name"] == "TBmitpall")
    members, prefs_he, fees, errors = convert(table, names, english=False)
    _, prefs_en, _, _ = convert(table, names, english=True)
    result = {
        "source": os.path.basename(source),
        "member_row_errors": errors,
        "members": members,
        "member_prefs_hebrew": prefs_he,
        "member_prefs_english": prefs_en,
        "fees_members": fees,
    }
    with open(output, "w", encoding="utf-8") as out:
        json.dump(result, out, ensure_ascii=False, indent=0)
        out.write("\n")


if __name__ == "__main__":
    main()
