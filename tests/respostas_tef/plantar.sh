#!/usr/bin/env bash
# The check of the card terminals' response folders against planted sites: a
# copy of the sources passes as it is; then, one case at a time, a copy gets a
# new site deleting or emptying a response folder's file (one more in a
# function the table lists, a new function of a listed file, a new file) and
# the check must fail naming exactly that file and line; a site written in a
# comment or a text must not count, and a site taken away must make the check
# ask for its table line lowered.
# Usage: tests/respostas_tef/plantar.sh [source folder]
script=scripts/verificar-respostas-tef.sh
source "$(dirname "$0")/../fixtures/plantio.sh" "${1:-}"

conferir_copia_limpa

caso_na_funcao_listada() {   # one more in a function the table lists
    local d="$tmp/listada"; copia "$d"
    local n; n=$(inserir_depois "$d/payment/TefDial.cpp" 'bool TPagamentoEmCartao::aguardarResposta(' \
        '    QFile::remove(tef::arquivo(pastaResposta, INTPOS_001));')
    [ "$n" -gt 0 ] || { erro "função listada: aguardarResposta não encontrada"; return; }
    [ "$(rodar "$d")" = 1 ] || erro "função listada: a remoção passou"
    grep -q "^payment/TefDial.cpp:$n: a file deleted, moved away or emptied: 2 in aguardarResposta where the table allows 1" "$d.out" ||
        erro "função listada: linha esperada payment/TefDial.cpp:$n não dita: $(cat "$d.out")"
}
caso_funcao_nova() {   # a new function of a listed file
    local d="$tmp/funcao"; copia "$d"
    local n; n=$(plantar "$d/payment/TefDial.cpp" 'void limparRespostaPlantada(const QString& pastaResposta) {' \
        '    tef::apagar(pastaResposta, QStringLiteral("IntPos.001"));' '}')
    n=$((n + 1))
    [ "$(rodar "$d")" = 1 ] || erro "função nova: a remoção passou"
    grep -q "^payment/TefDial.cpp:$n: a file deleted, moved away or emptied in limparRespostaPlantada, which is not in the table" "$d.out" ||
        erro "função nova: linha esperada payment/TefDial.cpp:$n não dita: $(cat "$d.out")"
}
caso_arquivo_novo() {   # a file of its own that names the response file, emptying it
    local d="$tmp/novo"; copia "$d"
    local n; n=$(plantar "$d/sale/Plantado.cpp" '#include <QFile>' \
        'void esvaziar(const QString& pasta) {' \
        '    QFile f(pasta + QStringLiteral("/IntPos.001"));' \
        '    f.open(QIODevice::WriteOnly | QIODevice::Truncate);' '}')
    n=$((n + 3))
    [ "$(rodar "$d")" = 1 ] || erro "arquivo novo: o esvaziamento passou"
    grep -q "^sale/Plantado.cpp:$n: a file deleted, moved away or emptied in esvaziar, which is not in the table" "$d.out" ||
        erro "arquivo novo: linha esperada sale/Plantado.cpp:$n não dita: $(cat "$d.out")"
}
caso_comentario() {   # in a comment, a block comment and a text: nothing
    local d="$tmp/comentario"; copia "$d"
    plantar "$d/payment/PlantadoTexto.cpp" '// QFile::remove(IntPos.001) is what we avoid' '/* tef::apagar(pastaResposta, x);' '*/' \
        'const char* t = "QFile::remove(pastaResposta)";' >/dev/null
    [ "$(rodar "$d")" = 0 ] || erro "comentário ou texto contado: $(cat "$d.out")"
}
caso_removida() {   # a site taken away: the line must be lowered
    local d="$tmp/removida"; copia "$d"
    local arq="$d/payment/TefDial.cpp"
    local n; n=$(grep -n -F -m1 'bool TPagamentoEmCartao::aguardarResposta(' "$arq" | cut -d: -f1)
    local m; m=$(awk -v de="$n" 'NR > de && /tef::apagar\(pastaResposta, INTPOS_STS\);/ {print NR; exit}' "$arq")
    [ -n "$m" ] || { erro "removida: linha do status não encontrada"; return; }
    sed -i "${m}d" "$arq"
    [ "$(rodar "$d")" = 1 ] || erro "removida: a tabela maior que o código passou"
    grep -q "^$script:[0-9]*: payment/TefDial.cpp aguardarResposta holds 0 calls where the table allows 1 (lower it or remove the line)" "$d.out" ||
        erro "removida: pedido de baixar a linha não dito: $(cat "$d.out")"
}

terminar "Verificação das pastas de resposta do TEF: todos os casos plantados como esperado." \
    caso_na_funcao_listada caso_funcao_nova caso_arquivo_novo caso_comentario caso_removida
