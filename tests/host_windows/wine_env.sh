# Sourced by the wine scripts: `wine_env PREFIX` exports what every wine run here uses. No
# install prompts (mono, gecko), no menu entries written to the user's home, no debug chatter.
wine_env() {
  export WINEPREFIX
  WINEPREFIX="$(realpath -m "$1")"
  export WINEARCH=win64 WINEDEBUG=-all
  export WINEDLLOVERRIDES="mscoree,mshtml=;winemenubuilder.exe=d"
}
