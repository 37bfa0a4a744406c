# Whether a package build used only what its Build-Depends bring, read off the build itself: the
# Debian packages that own the compilers, the programs and libraries our CMake files look for (their
# find_program and find_library results in CMakeCache.txt), every library linked (build.ninja) and
# every header the compilers read (ninja's dependency log) must all lie in the
# Build-Depends, build-essential and the essential packages, with everything those depend on as
# installed here. Programs that tests only run are not seen here; a clean root sees those
# (scripts/clean-root-package).

# The names in a control field's value: alternatives all count; versions, architectures and build
# profiles go.
field_names() {
  sed -e 's/([^)]*)//g' -e 's/\[[^]]*\]//g' -e 's/<[^>]*>//g' | tr ',|' '\n\n' | sed -e 's/:[a-z0-9]*$//' -e 's/^ *//' -e 's/ *$//' |
    grep -v '^$' || true
}

# The installed packages reachable from those named on stdin through Depends and Pre-Depends,
# virtual names through what provides them, one a line.
installed_closure() {
  local -A provider seen
  local package provided name queue=()
  while read -r package provided; do
    for name in $(field_names <<<"$provided"); do provider[$name]+=" $package"; done
    provider[$package]+=" $package"
  done < <(dpkg-query -W -f='${db:Status-Abbrev} ${Package} ${Provides}\n' | sed -n 's/^ii  *//p')
  mapfile -t queue
  while [ ${#queue[@]} -gt 0 ]; do
    name=${queue[-1]}
    unset 'queue[-1]'
    for package in ${provider[$name]:-}; do
      [ -n "${seen[$package]:-}" ] && continue
      seen[$package]=1
      echo "$package"
      mapfile -t -O ${#queue[@]} queue < <(dpkg-query -W -f='${Depends}, ${Pre-Depends}\n' "$package" | field_names)
    done
  done
}

# The packages the build in OBJ (a CMake build folder) used, one a line, files of SOURCE left out.
# The modules CMake ships look for much that is there but unused, so of what the configuration
# found only our own look-ups count.
used_packages() { # obj source
  local path names
  names=$(grep -rhoE 'find_(program|library|file|path)\([A-Za-z0-9_]+' --include=CMakeLists.txt --include='*.cmake' \
    --exclude-dir='obj-*' --exclude-dir='build*' "$2" | sed 's/.*(//' | paste -sd'|')
  {
    sed -nE "s/^(${names}|CMAKE_C_COMPILER|CMAKE_CXX_COMPILER|CMAKE_MAKE_PROGRAM):[A-Z]+=(\/.*)$/\2/p" "$1/CMakeCache.txt"
    sed -n 's/^  LINK_LIBRARIES = //p' "$1/build.ninja" | tr ' ' '\n' | grep '^/'
    ninja -C "$1" -t deps | sed -n 's/^    \(\/.*\)$/\1/p'
  } | grep -v "^$2/" | sort -u | while read -r path; do
    [ -f "$path" ] || continue # a folder is owned by every package with a file in it
    # A path may be owned as it is, as what its links lead to, or without the /usr of merged /usr.
    printf '%s\n' "$path" "$(realpath "$path")" "${path#/usr}"
  done | sort -u | xargs -r dpkg -S 2>/dev/null | sed 's/: \/.*//' | tr ',' '\n' | sed -e 's/^ *//' -e 's/:.*//' | sort -u
}

# Prints the packages the build in OBJ used that its Build-Depends (in CONTROL) do not bring.
beyond_build_depends() { # obj source control
  local allowed
  allowed=$({
    sed -n '/^Build-Depends:/,/^[^ ]/p' "$3" | sed -e '$d' -e 's/^Build-Depends://' | field_names
    echo build-essential
    dpkg-query -W -f='${Package} ${Essential}\n' | awk '$2 == "yes" { print $1 }'
  } | installed_closure | sort -u)
  comm -23 <(used_packages "$1" "$2") <(echo "$allowed")
}
