# Debian source packages fetched through a source list of the project's own, in the cache: the
# machine's apt setup is left as it is.
KOLVEX_WIN_CACHE=${KOLVEX_WIN_CACHE:-${XDG_CACHE_HOME:-$HOME/.cache}/kolvexconv-windows}

# kolvex_fetch_source NAME VERSION FOLDER: unpacks the source package NAME=VERSION in FOLDER.
kolvex_fetch_source() {
  local apt=$KOLVEX_WIN_CACHE/apt
  mkdir -p "$apt/lists/partial" "$apt/parts"
  cat >"$apt/sources.list" <<LIST
deb-src [signed-by=/usr/share/keyrings/debian-archive-keyring.gpg] http://deb.debian.org/debian bookworm main
deb-src [signed-by=/usr/share/keyrings/debian-archive-keyring.gpg] http://deb.debian.org/debian trixie main
LIST
  local options=(-o Dir::Etc::SourceList="$apt/sources.list" -o Dir::Etc::SourceParts="$apt/parts"
    -o Dir::State::Lists="$apt/lists" -o Dir::Cache="$apt/cache" -o APT::Sandbox::User=root)
  apt-get "${options[@]}" -qq update
  (cd "$3" && apt-get "${options[@]}" -qq source "$1=$2")
}
