# Sourced by the scripts that run the game in a user data folder of their own: that folder starts
# with a player's files in it, and the run must leave every one of them as it was.
#   user_dir="$(new_user_dir name)"      a fresh folder holding the player's files
#   before="$(player_fingerprints "$user_dir")"
#   ... run the game with TV_USER_DIR="$user_dir" ...
#   player_files_unchanged "$user_dir" "$before" label || failed=1

PLAYER_FILES="tessaroven_save.json tessaroven_save.json.bak story_save.json session.cfg settings.cfg
  net_queue.json appearance.json characters.json codex_cache.json content_cache.json galaxy_cache.json
  universe_cache.json chunk_cache.json story_chunk_cache.json touch_settings.cfg shared_server.cfg"

new_user_dir() {
  local dir
  dir="$(mktemp -d "${TMPDIR:-/tmp}/tessaroven-$1-XXXXXX")"
  local f
  for f in $PLAYER_FILES; do
    case "$f" in
      *.cfg) printf '[joueur]\nfichier="%s"\n' "$f" >"$dir/$f" ;;
      # Those two in the shape the game reads, so that no damage is reported (nor shown in pictures).
      net_queue.json) printf '[]\n' >"$dir/$f" ;;
      characters.json) printf '{"characters": [], "fichier du joueur": "%s"}\n' "$f" >"$dir/$f" ;;
      *) printf '{"fichier du joueur": "%s"}\n' "$f" >"$dir/$f" ;;
    esac
  done
  echo "$dir"
}

player_fingerprints() {
  (cd "$1" && sha256sum $PLAYER_FILES 2>&1)
}

player_files_unchanged() {  # folder, fingerprints before, label
  local after
  after="$(player_fingerprints "$1")"
  [ "$after" = "$2" ] && return 0
  echo "$3 : des fichiers du joueur ont changé :"
  diff <(echo "$2") <(echo "$after")
  return 1
}
