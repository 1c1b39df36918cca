# bash completion for pkginfo: its subcommands, each one's options, card
# types, finding codes after --ignore and -e, relations, and the slots,
# subslots and packages of the tree, which `pkginfo list` names (below the
# root that --root gives, where one is given): the tree is never read here.
# Loaded by bash-completion from its completions directory.

_pkginfo_subcommands='path name version card-types show list check compare-versions'
_pkginfo_card_types='rp fp cc unnamed'
_pkginfo_codes='cannot-read not-a-regular-file too-large standard-stream empty missing-entry bad-version
    missing-file unprintable-name absent-card missing-tree near-miss duplicate-entry value-cut key-past-limit
    value-ends-at-nul control-character not-utf8 version-warning empty-value invisible-space byte-order-mark
    cr-line-ends name-mismatch card-type-undeclared off-layout'
_pkginfo_relations='lt le eq ne ge gt lt-nl le-nl ge-nl gt-nl << <= = >= >>'

# The options of subcommand $1, or of the command without one.
_pkginfo_options()
{
    case $1 in
        '') echo '--root --help -h --version' ;;
        show | list) echo '--shell --json --format -f --showformat --root --help -h' ;;
        check) echo '--json --werror --ignore -e --root --help -h' ;;
        compare-versions) echo '--help -h' ;;
        *) echo '--root --help -h' ;;
    esac
}

# Offers the words of $1 that begin as the word being completed does,
# after its part up to $2, where given.
_pkginfo_offer()
{
    mapfile -t COMPREPLY < <(compgen -P "${2-}" -W "$1" -- "${cur#"${2-}"}")
}

# Each distinct value of field $1 of the packages that `pkginfo list`
# gives for the card words that follow, below the root in $root.
_pkginfo_listed()
{
    local field=$1
    shift
    pkginfo ${root:+--root "$root"} list --format "\${$field}\\n" "$@" 2>/dev/null | sort -u
}

_pkginfo()
{
    local cur prev words cword
    _init_completion -n '=<>' || return

    # The subcommand, the root, and the operands so far, past the options.
    local subcommand='' root='' i word
    local -a operands=()
    for ((i = 1; i < cword; i++)); do
        word=${words[i]}
        # compare-versions takes every word for an operand; the others a
        # card's number, which may be -1.
        if [[ $subcommand == compare-versions || ($subcommand && $word =~ ^-[0-9]+$) ]]; then
            operands+=("$word")
            continue
        fi
        case $word in
            --root)
                root=${words[i + 1]}
                ((i++))
                ;;
            --root=*) root=${word#--root=} ;;
            -f | --format | --showformat | -e | --ignore) [[ -n $subcommand ]] && ((i++)) ;;
            -*) ;;
            *)
                if [[ -z $subcommand ]]; then
                    subcommand=$word
                else
                    operands+=("$word")
                fi
                ;;
        esac
    done
    # The word as typed, which bash has not expanded.
    # shellcheck disable=SC2088
    [[ $root == '~/'* ]] && root=$HOME/${root#'~/'}

    case $prev in
        --root)
            _filedir -d
            return
            ;;
        -e | --ignore)
            # A list of codes: the one after the last comma.
            _pkginfo_offer "$_pkginfo_codes" "${cur%"${cur##*,}"}"
            return
            ;;
        -f | --format | --showformat)
            return
            ;;
    esac
    if [[ $cur == --root=* ]]; then
        cur=${cur#--root=}
        _filedir -d
        return
    fi
    if [[ $cur == -* && $subcommand != compare-versions && ! $cur =~ ^-[0-9] ]]; then
        _pkginfo_offer "$(_pkginfo_options "$subcommand")"
        return
    fi
    if [[ -z $subcommand ]]; then
        _pkginfo_offer "$_pkginfo_subcommands"
        return
    fi

    local count=${#operands[@]}
    case $subcommand in
        compare-versions)
            if ((count == 0)) && [[ $cur == -* ]]; then
                _pkginfo_offer "$(_pkginfo_options "$subcommand")"
            elif ((count == 1)); then
                _pkginfo_offer "$_pkginfo_relations"
            fi
            return
            ;;
        path | name | version | card-types | show | list | check) ;;
        *) return ;;
    esac
    # The first operand: a card type, or a file where one may be given.
    if ((count == 0)); then
        _pkginfo_offer "$_pkginfo_card_types"
        [[ $subcommand == path || $subcommand == list ]] || _filedir
        return
    fi
    if [[ " $_pkginfo_card_types 0 1 2 3 " != *" ${operands[0]} "* ]]; then
        # Files, for check.
        [[ $subcommand == check ]] && _filedir
        return
    fi
    local -a card=("${operands[@]:0:3}")
    case $count in
        1) _pkginfo_offer "$(_pkginfo_listed slot "${card[@]}")" ;;
        2) _pkginfo_offer "$(_pkginfo_listed subslot "${card[@]}")" ;;
        3)
            # A list or a check goes no further than a subslot.
            [[ $subcommand == list || $subcommand == check ]] && return
            _pkginfo_offer "$(_pkginfo_listed package "${card[@]}")"
            ;;
    esac
} &&
    complete -F _pkginfo pkginfo
