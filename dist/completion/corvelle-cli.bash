# bash completion for corvelle-cli                           -*- shell-script -*-
# Commands first, then each command's options and their values; file names
# everywhere else. Uses only bash's own compgen, so it works with or without
# the bash-completion package.

_corvelle_cli()
{
    local cur=${COMP_WORDS[COMP_CWORD]}
    local prev=${COMP_WORDS[COMP_CWORD-1]}
    local command="" i
    for ((i = 1; i < COMP_CWORD; i++)); do
        case ${COMP_WORDS[i]} in
            -*) ;;
            *) command=${COMP_WORDS[i]}; break ;;
        esac
    done

    if [[ -z $command ]]; then
        COMPREPLY=($(compgen -W 'split restore stat verify --help --version' -- "$cur"))
        return
    fi

    case $prev in
        --method | -m) COMPREPLY=($(compgen -W 'single multi' -- "$cur")); return ;;
        --mode) COMPREPLY=($(compgen -W 'secure overwrite' -- "$cur")); return ;;
        --size | -s) COMPREPLY=($(compgen -W 'automatic 720k 1.4m custom' -- "$cur")); return ;;
        --checksum) COMPREPLY=($(compgen -W 'xxh128 sha256 none' -- "$cur")); return ;;
        --blocks | -b) return ;;
    esac

    if [[ $cur == -* ]]; then
        local options
        case $command in
            split) options='--method --size --blocks --mode --checksum --yes --quiet --help' ;;
            restore) options='--method --mode --yes --quiet --help' ;;
            stat) options='--json --help' ;;
            verify) options='--data --json --help' ;;
        esac
        COMPREPLY=($(compgen -W "$options" -- "$cur"))
        return
    fi

    # One name a line, so that a name with blanks stays one candidate.
    compopt -o filenames 2>/dev/null
    local IFS=$'\n'
    COMPREPLY=($(compgen -f -- "$cur"))
} &&
    complete -F _corvelle_cli corvelle-cli
