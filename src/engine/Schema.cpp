/*
 * Holds the SQL that shapes the new database and its first rows, and runs the part that creates
 * the tables. WriteTarget calls CreateSchema before it begins the run's transaction; ConvertAll
 * later sends the seed statements through the writer inside that transaction, so the tables must
 * exist by then. The seeds name no id: in a new file the bank account gets 1 and the two expense
 * types get 1 and 2, ahead of any row a converter adds. The creation order shows again after the
 * commit, when CheckFromDisk lists the tables by their rowid in sqlite_master.
 */
#include "engine/Schema.h"

// The twenty tables of the new database, in creation order. The texts are kept exactly as
// written: the file stores them as its schema.
const std::
    array<FormatString<>, 20>
        kSchemaStatements =
            {
                u"create table IF NOT EXISTS members (id integer PRIMARY KEY AUTOINCREMENT UNIQUE, fname text, lname text, mname text, prefix text, suffix text, idnum text, phone text, cellphone text, email text, city text, address text, zip text, comment text, birth text, mitzva text, parasha text, parasha_id integer default -1, wedding text, fees integer DEFAULT -1, sex integer DEFAULT 0, married integer default 0, status integer default 0, ole integer default 0, kore integer default 0, chazan integer default 0, dover integer default 0, maftir integer default 0, father_id integer default -1, mother_id integer default -1, partner_id integer default -1, father_name text, mother_name text, partner_name text, partner_mother_name text, partner_father_name text, partner_birth text, picture blob, deleted integer default 0, dead integer default 0, last_alia text, last_kria text, last_chazan text, last_dvar text, last_maftir text )",
                u"create table IF NOT EXISTS member_fees (id integer PRIMARY KEY AUTOINCREMENT UNIQUE, desc text, amount real default 0, remind_month int, remind_day int, remind_heb int, remind int)",
                u"create table IF NOT EXISTS fee_charges (id integer PRIMARY KEY AUTOINCREMENT UNIQUE, date text, fee_id integer)",
                u"create table IF NOT EXISTS fees_members (id integer PRIMARY KEY AUTOINCREMENT UNIQUE, fee_id integer, member_id integer)",
                u"create table IF NOT EXISTS settings (name text PRIMARY KEY UNIQUE, value text)",
                u"create table IF NOT EXISTS member_prefs (id integer PRIMARY KEY AUTOINCREMENT UNIQUE, member_id integer default -1, date text, pref integer default 0, comment text, hebyear integer default null, hebmonth integer, hebday integer)",
                u"create table IF NOT EXISTS aliot (id integer PRIMARY KEY AUTOINCREMENT UNIQUE, member_id integer default -1, type integer default -1, date text, comment text)",
                u"create table IF NOT EXISTS aliot_types (id integer PRIMARY KEY AUTOINCREMENT UNIQUE, name text)",
                u"create table IF NOT EXISTS debts (id integer PRIMARY KEY AUTOINCREMENT UNIQUE, member_id integer default -1, amount real default 0, comment text, date text, type integer default 0, alia_id integer default -1)",
                u"create table IF NOT EXISTS credits (id integer PRIMARY KEY AUTOINCREMENT UNIQUE, member_id integer default -1, amount real default 0, comment text, receipt_id integer default -1, date string, bank_id integer default -1, means integer default 0, reference text)",
                u"create table IF NOT EXISTS receipts (id integer PRIMARY KEY AUTOINCREMENT UNIQUE, member_id integer default -1, amount real default 0, credit_id integer default -1, printed integer default 0, cancelled integer default 0, date string, cancel_date string, comment text, lname text, fname text, mname text, prefix text, suffix text)",
                u"create table IF NOT EXISTS expenses (id integer PRIMARY KEY AUTOINCREMENT UNIQUE, amount real default 0, comment text, date text, type integer default -1, bank_id integer default -1, provider_id integer default -1, reference text)",
                u"create table IF NOT EXISTS ltm_locations (id integer PRIMARY KEY AUTOINCREMENT UNIQUE, name_heb text, name_eng text, latitude real default 0, longitude real default 0, distance real default 0, height real default 0, candle_dif integer default 22, refraction integer default 0)",
                u"create table IF NOT EXISTS bank_accounts (id integer PRIMARY KEY AUTOINCREMENT UNIQUE, name text, bank_code integer, bank integer, account integer, bank_name text, init_amount real default 0)",
                u"create table IF NOT EXISTS providers (id integer PRIMARY KEY AUTOINCREMENT UNIQUE, name text)",
                u"create table IF NOT EXISTS expense_types (id integer PRIMARY KEY AUTOINCREMENT UNIQUE, name text)",
                u"create table IF NOT EXISTS seats_mapping (name text PRIMARY KEY UNIQUE, bound_x1 integer default 0, bound_y1 integer default 0, bound_x2 integer default 0, bound_y2 integer default 0, hall BLOB)",
                u"create table IF NOT EXISTS letters (subject text PRIMARY KEY UNIQUE, body text, plain int default 0)",
                u"create table IF NOT EXISTS week_events (date text PRIMARY KEY UNIQUE, s_0 text, s_1 text, s_2 text, s_3 text, s_4 text, s_5 text, s_6 text, s_7 text, s_8 text, s_9 text, s_10 text, s_11 text, sa_8 text, sa_9 text, sa_10 text, sa_11 text, sr_0 text, sr_1 text, sr_2 text, sr_3 text, sr_4 text, sr_5 text, sr_6 text, sr_7 text, w_0 text, w_1 text, w_2 text, w_3 text, w_4 text, w_5 text, w_6 text, w_7 text, w_8 text, w_9 text, w_10 text, w_11 text,w_12 text, w_13 text, wa_9 text, wa_10 text, wa_11 text, wa_12 text, wa_13 text)",
                u"create table IF NOT EXISTS comments_history (id integer PRIMARY KEY UNIQUE, text text, type int default 0)",
};

// Rows every converted file holds before the tables are converted.
const std::array<FormatString<>, 4> kSeedStatements = {
    u"INSERT INTO bank_accounts (name) VALUES('בנק')",
    u"INSERT INTO expense_types (name) VALUES('הוצאה')",
    u"INSERT INTO expense_types (name) VALUES('השקעה')",
    u"INSERT INTO settings (name, value) VALUES('dbver', '16')",
};

// Must run with no transaction open on the connection: SQLite refuses to change the synchronous
// setting inside one, and each create statement commits by itself only outside one. WriteTarget
// keeps to this by calling it before Transaction::Begin. The statements say IF NOT EXISTS, so a
// table already there is left with the columns it has, and its statement still succeeds.
int CreateSchema(SQLite::Database& target) {
  // Each table is committed as it is created, without waiting for the disk twenty times over:
  // the file is new and holds nothing else, and the commit of its rows syncs every earlier
  // write of the file with its own.
  target.Execute(u"PRAGMA synchronous=OFF");
  // Starts at 0, SQLite's code for success, and takes the code of each create statement in turn.
  int result = 0;
  // A failing statement does not end the loop: the next ones still run, and each code replaces the
  // one before, so what remains is the code of the twentieth, comments_history. WriteTarget does
  // not use this value; it asks target.StorageFailed() once the rows are written.
  for (const FormatString<>& statement : kSchemaStatements) result = target.Execute(statement);
  // The setting belongs to the connection and lasts until it is changed, so it has to be raised
  // again here, before the run's transaction begins on the same connection. Left at OFF, the
  // commit of the converted rows would return without waiting for the disk, and a power loss soon
  // after could damage a file already reported as complete.
  target.Execute(u"PRAGMA synchronous=FULL");
  return result;
}
