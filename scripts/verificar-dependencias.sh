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
#     payment/ and customers/, includes sale/screen/FrmPrincipal.h or uses the
#     global `Principal`.
# Usage: scripts/verificar-dependencias.sh [source folder]
set -uo pipefail
raiz="${1:-$(cd "$(dirname "$0")/.." && pwd)}"
cd "$raiz" || exit 2

subsistemas="sale|payment|printing|fiscal|customers"
acima="startup|app"

# Parts of the sale screen kept in their own files: they work on TPrincipal
# itself (its loyalty step, the receipt printing it hands itself to, the
# "Outras opções" doors and the restore of a saved note into it).
partes_da_tela="sale/screen/Fidelidade.cpp sale/screen/PosGravacaoVenda.cpp sale/screen/TelasOutrasOpcoes.cpp sale/screen/RestauracaoNota.cpp sale/screen/PreVisualizacaoDanfeTela.cpp"

# One pass over the sources: "file:line:text" of every project include and of
# every line (comments cut) that names the global Principal.
relatorio="$(
    find platform core sale payment printing fiscal customers startup app -type f \( -name '*.cpp' -o -name '*.h' \) \
        2>/dev/null | sort | xargs awk -v subs="$subsistemas" -v acima="$acima" -v partes="$partes_da_tela" '
        BEGIN { n = split(partes, p, " "); for (i = 1; i <= n; i++) parte[p[i]] = 1 }
        FNR == 1 {
            pasta = FILENAME; sub(/\/.*/, "", pasta)
            nome = FILENAME; sub(/.*\//, "", nome)
            forma = nome ~ /^Frm/
            # No sale screen at all; or only in forms (the screen folder keeps its own parts).
            semTela = pasta ~ /^(platform|core|fiscal|printing)$/ ||
                      (pasta ~ /^(sale|payment|customers)$/ && !forma && !(FILENAME in parte))
        }
        /^[[:space:]]*#[[:space:]]*include[[:space:]]+"[^"]+"/ {
            h = $0; sub(/^[^"]*"/, "", h); sub(/".*/, "", h)
            alvo = h; sub(/\/.*/, "", alvo)
            if (pasta == "platform" && alvo ~ ("^(core|" subs "|" acima "|tests)$") && h ~ /\//)
                print FILENAME ":" FNR ": " h " (platform/ depends on nothing of the program)"
            else if (pasta == "core" && alvo ~ ("^(" subs "|" acima "|tests)$") && h ~ /\//)
                print FILENAME ":" FNR ": " h " (core/ depends on platform/ alone)"
            else if (pasta ~ ("^(" subs ")$") && alvo ~ ("^(" acima "|tests)$") && h ~ /\//)
                print FILENAME ":" FNR ": " h " (the subsystems sit below the start-up)"
            if (semTela && h == "sale/screen/FrmPrincipal.h")
                print FILENAME ":" FNR ": sale/screen/FrmPrincipal.h (a unit that talks to the sale screen without being a form)"
        }
        semTela {
            t = $0; sub(/\/\/.*/, "", t)
            if (t ~ /(^|[^A-Za-z0-9_.>:])Principal([^A-Za-z0-9_]|$)/)
                print FILENAME ":" FNR ": the global Principal (a unit that talks to the sale screen without being a form)"
        }'
)"
falhas=0
if [ -n "$relatorio" ]; then
    echo "$relatorio"
    falhas=$(printf '%s\n' "$relatorio" | wc -l)
fi

if [ "$falhas" -gt 0 ]; then
    echo "Dependências fora da direção: veja as inclusões listadas acima." >&2
    exit 1
fi
echo "Dependências em uma direção: nenhuma inclusão fora da regra."
