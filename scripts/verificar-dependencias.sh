#!/usr/bin/env bash
# Checks that the code's dependencies run one way:
#   platform/ <- core/ <- sale, payment, printing, fiscal, customers <- startup/ <- app/
# and that only forms talk to the sale screen. Lists every offending include
# (file:line: what) and exits 1 when there is one.
#   - platform/ includes no header of core/, the subsystems, startup/ or app/;
#   - core/ includes no header of the subsystems, startup/ or app/;
#   - the subsystems include nothing of startup/ or app/;
#   - no file of platform/, core/, fiscal/ and printing/, and no unit without
#     a window (a file whose name does not begin with "Frm") of sale/,
#     payment/ and customers/, includes sale/FrmPrincipal.h or uses the
#     global `Principal`.
# Usage: scripts/verificar-dependencias.sh [source folder]
set -uo pipefail
raiz="${1:-$(cd "$(dirname "$0")/.." && pwd)}"
cd "$raiz" || exit 2

subsistemas="sale|payment|printing|fiscal|customers"
acima="startup|app"

# Parts of the sale screen kept in their own files: they work on TPrincipal
# itself (its loyalty step, the receipt printing it hands itself to).
partes_da_tela="sale/Fidelidade.cpp sale/PosGravacaoVenda.cpp"

falhas=0
relatar() {
    echo "$1"
    falhas=$((falhas + 1))
}

fontes() { find "$@" -type f \( -name '*.cpp' -o -name '*.h' \) 2>/dev/null | sort; }

# The project headers a file includes: "line:folder/file".
inclusoes() { grep -nE '^[[:space:]]*#[[:space:]]*include[[:space:]]+"[^"]+"' "$1" | sed -E 's/^([0-9]+):.*"([^"]+)".*/\1:\2/'; }

proibir() {  # folder, pattern of forbidden include folders, rule text
    local pasta="$1" padrao="$2" regra="$3" f l
    for f in $(fontes "$pasta"); do
        while IFS= read -r l; do
            [ -n "$l" ] || continue
            if [[ "${l#*:}" =~ ^($padrao)/ ]]; then relatar "$f:${l%%:*}: ${l#*:} ($regra)"; fi
        done < <(inclusoes "$f")
    done
}

proibir platform "core|$subsistemas|$acima|tests" "platform/ depends on nothing of the program"
proibir core "$subsistemas|$acima|tests" "core/ depends on platform/ alone"
for s in ${subsistemas//|/ }; do
    proibir "$s" "$acima|tests" "the subsystems sit below the start-up"
done

# The sale screen: included, or its global used (outside comments).
usa_tela() {  # file
    local f="$1" l
    while IFS= read -r l; do
        [ "${l#*:}" = "sale/FrmPrincipal.h" ] && echo "$f:${l%%:*}: sale/FrmPrincipal.h (a unit that talks to the sale screen without being a form)"
    done < <(inclusoes "$f")
    sed -E 's#//.*$##' "$f" | grep -nE '(^|[^A-Za-z0-9_.>:])Principal([^A-Za-z0-9_]|$)' |
        sed -E 's#^([0-9]+):.*#\1#' | while IFS= read -r n; do
        echo "$f:$n: the global Principal (a unit that talks to the sale screen without being a form)"
    done
}

for f in $(fontes platform core fiscal printing); do
    saida="$(usa_tela "$f")"
    [ -n "$saida" ] && relatar "$saida"
done
for f in $(fontes sale payment customers); do
    case "$(basename "$f")" in Frm*) continue ;; esac
    [[ " $partes_da_tela " == *" $f "* ]] && continue
    saida="$(usa_tela "$f")"
    [ -n "$saida" ] && relatar "$saida"
done

if [ "$falhas" -gt 0 ]; then
    echo "Dependências fora da direção: veja as inclusões listadas acima." >&2
    exit 1
fi
echo "Dependências em uma direção: nenhuma inclusão fora da regra."
