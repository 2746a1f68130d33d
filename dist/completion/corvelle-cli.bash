# bash completion for corvelle-cli                           -*- shell-script -*-
# Commands first, then each command's options and their values, also after
# "=" (--size=1.4m); directories for a restore's DESTDIR and a split's
# OUTPUT, file names for the other paths. Installed where the
# bash-completion package loads it when corvelle-cli is first completed.

_corvelle_cli_values()
{
    case $1 in
        --method | -m) echo 'single multi' ;;
        --mode) echo 'secure overwrite' ;;
        --size | -s) echo 'automatic 720k 1.4m custom' ;;
        --checksum) echo 'xxh128 sha256 none' ;;
        --blocks | -b | --name | --resume-at | --recovery) echo '' ;;
        *) return 1 ;;
    esac
}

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
        COMPREPLY=($(compgen -W 'split restore stat verify repair --help --version' -- "$cur"))
        return
    fi

    # An option's value: "--size 1.4m", and "--size=1.4m", which bash splits
    # at "=" into three words ("--size" "=" "1.4m") unless "=" is taken out
    # of COMP_WORDBREAKS, when it stays one.
    local option="" prefix=""
    if [[ $cur == "=" ]]; then
        option=$prev cur=""
    elif [[ $prev == "=" ]] && ((COMP_CWORD >= 3)); then
        option=${COMP_WORDS[COMP_CWORD-2]}
    elif [[ $cur == --*=* ]]; then
        option=${cur%%=*} prefix=${cur%%=*}= cur=${cur#*=}
    elif _corvelle_cli_values "$prev" >/dev/null; then
        option=$prev
    fi
    if [[ -n $option ]]; then
        local values
        values=$(_corvelle_cli_values "$option") || values=""
        COMPREPLY=($(compgen -P "$prefix" -W "$values" -- "$cur"))
        return
    fi

    if [[ $cur == -* ]]; then
        local options
        case $command in
            split) options='--method --size --blocks --mode --checksum --name --resume --resume-at --recovery --yes --quiet --help' ;;
            restore) options='--method --mode --keep-time --yes --quiet --help' ;;
            stat) options='--json --help' ;;
            verify) options='--data --json --status --quiet --help' ;;
            repair) options='--quiet --help' ;;
        esac
        COMPREPLY=($(compgen -W "$options" -- "$cur"))
        return
    fi

    # Which path this is: the words after the command that are neither an
    # option nor an option's value.
    local position=0 word
    for ((i = i + 1; i < COMP_CWORD; i++)); do
        word=${COMP_WORDS[i]}
        if [[ $word == "=" ]]; then
            ((i++))
        elif [[ $word == -* ]]; then
            [[ ${COMP_WORDS[i+1]} != "=" ]] && _corvelle_cli_values "$word" >/dev/null && ((i++))
        else
            ((position++))
        fi
    done

    # One name a line, so that a name with blanks stays one candidate.
    compopt -o filenames 2>/dev/null
    local IFS=$'\n'
    if [[ $command == split || $command == restore ]] && ((position == 1)); then
        COMPREPLY=($(compgen -d -- "$cur"))
    else
        COMPREPLY=($(compgen -f -- "$cur"))
    fi
} &&
    complete -F _corvelle_cli corvelle-cli
