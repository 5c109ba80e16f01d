# SPDX-License-Identifier: MIT
# shellcheck shell=bash
# Completion of kalidor's command line for bash: the commands and options as `kalidor --help`
# lists them, the words that --format, --deleted and --order take, and the databases of drive B
# (NAME) and drive A (A:NAME), as the header files of $DRIVE_B and $DRIVE_A (else B and A in the
# working folder) show them. Installed as share/bash-completion/completions/kalidor.

# The base names of the header files in folder $1, each behind the prefix $2.
_kalidor_databases() {
  local folder=$1 prefix=$2 file base
  [ -d "$folder" ] || return 0
  for file in "$folder"/*.[Hh][Dd][Rr]; do
    [ -f "$file" ] || continue
    base=${file##*/}
    base=${base%.*}
    printf '%s\n' "$prefix$base"
  done
}

_kalidor() {
  # The words are taken from the line up to the cursor, split at blanks only, so that the drive
  # prefix "A:" stays in its word whatever COMP_WORDBREAKS holds.
  local line=${COMP_LINE:0:COMP_POINT} words
  read -ra words <<<"$line"
  [[ $line == *[[:blank:]] || ${#words[@]} -eq 0 ]] && words+=("")
  local count=${#words[@]}
  local program=${words[0]} cur=${words[count - 1]} prev=${words[count - 2]:-}
  local help
  help=$("$program" --help 2>/dev/null) || return 0

  case $prev in
    --format) mapfile -t COMPREPLY < <(compgen -W "csv tsv jsonl" -- "$cur"); return 0 ;;
    --deleted) mapfile -t COMPREPLY < <(compgen -W "keep skip only" -- "$cur"); return 0 ;;
    --order) mapfile -t COMPREPLY < <(compgen -W "index data" -- "$cur"); return 0 ;;
    --from) mapfile -t COMPREPLY < <(compgen -f -- "$cur"); return 0 ;;
    --fields | --where) return 0 ;;
  esac

  if [[ $cur == -* ]]; then
    local options
    options=$(grep -o -- '--[a-z][a-z-]*' <<<"$help" | sort -u)
    mapfile -t COMPREPLY < <(compgen -W "$options -h -q" -- "$cur")
    return 0
  fi

  # The command is the first word that is no option (nor an option's argument).
  local i word command="" operand=0
  for ((i = 1; i < count - 1; i++)); do
    word=${words[i]}
    case $word in
      --format | --deleted | --order | --from | --fields | --where) ((i++)) ;;
      -*) ;;
      *) if [ -z "$command" ]; then command=$word; else ((operand++)); fi ;;
    esac
  done
  if [ -z "$command" ]; then
    local commands
    commands=$(sed -n '/^Commands:/,/^$/s/^  \([a-z][a-z]*\) .*/\1/p' <<<"$help" | sort -u)
    mapfile -t COMPREPLY < <(compgen -W "$commands" -- "$cur")
    return 0
  fi
  local databases
  databases=$(_kalidor_databases "${DRIVE_B:-B}" ""; _kalidor_databases "${DRIVE_A:-A}" "A:")
  case $command:$operand in
    list:0) mapfile -t COMPREPLY < <(compgen -W "A: B:" -- "$cur") ;;
    import:1 | export:1) mapfile -t COMPREPLY < <(compgen -f -- "$cur") ;;
    create:*) ;;
    *:0 | move:1) mapfile -t COMPREPLY < <(compgen -W "$databases" -- "$cur") ;;
  esac
  # Where bash splits words at ":", it puts back only what stands after the last one.
  if [[ $cur == *:* && $COMP_WORDBREAKS == *:* ]]; then
    local j prefix=${cur%"${cur##*:}"}
    for j in "${!COMPREPLY[@]}"; do COMPREPLY[j]=${COMPREPLY[j]#"$prefix"}; done
  fi
  return 0
}

complete -F _kalidor kalidor
