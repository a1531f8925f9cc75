#!/usr/bin/env bash
# The check of the texts handed to the printers that read tags, against
# planted sites: a copy of the sources passes as it is; then, one case at a
# time, a copy gets a new site (one more call in a function the table lists,
# a new function of a listed file, a new receipt file) and the check must
# fail naming exactly that file and line; a site written in a comment or a
# text must not count; a site taken away must make the check ask for its
# table line lowered; a table line naming a test tests/ does not hold fails.
# Usage: tests/textos_impressos/plantar.sh [source folder]
script=scripts/verificar-textos-impressos.sh
mais_pastas=tests   # the table names the tests that print each site's texts
source "$(dirname "$0")/../fixtures/plantio.sh" "${1:-}"

conferir_copia_limpa

caso_na_funcao_listada() {   # the customer's name handed over as it is, in a listed function
    local d="$tmp/listada"; copia "$d"
    local n; n=$(inserir_depois "$d/printing/ReimpressaoPedido.cpp" 'void imprimirCopiaReimpressao(' \
        '    imp.imprimirComponente(linhas.value(5));')
    [ "$n" -gt 0 ] || { erro "função listada: imprimirCopiaReimpressao não encontrada"; return; }
    [ "$(rodar "$d")" = 1 ] || erro "função listada: a impressão passou"
    grep -q "^printing/ReimpressaoPedido.cpp:$n: a text handed to a printer that reads tags: 2 in imprimirCopiaReimpressao where the table allows 1" "$d.out" ||
        erro "função listada: linha esperada printing/ReimpressaoPedido.cpp:$n não dita: $(cat "$d.out")"
}
caso_funcao_nova() {   # a new receipt in a listed file
    local d="$tmp/funcao"; copia "$d"
    local n; n=$(plantar "$d/printing/ComprovanteTroca.cpp" \
        'void imprimirVale(TImpressaoComprovantes& imp, const QString& cliente) {' \
        '    imp.imprimirEpson(QStringLiteral("<b>") + cliente + QStringLiteral("</b>"));' '}')
    n=$((n + 1))
    [ "$(rodar "$d")" = 1 ] || erro "função nova: a impressão passou"
    grep -q "^printing/ComprovanteTroca.cpp:$n: a text handed to a printer that reads tags in imprimirVale, which is not in the table" "$d.out" ||
        erro "função nova: linha esperada printing/ComprovanteTroca.cpp:$n não dita: $(cat "$d.out")"
}
caso_arquivo_novo() {   # a file of its own, straight to the Daruma library and to the component
    local d="$tmp/novo"; copia "$d"
    local n; n=$(plantar "$d/sale/Plantado.cpp" '#include "devices/InterfaceVendor.h"' \
        'void imprimirNome(const QString& nome, TPdvPosPrinter& pp) {' \
        '    interfaceDaruma().iImprimirTexto_DUAL_DarumaFramework(nome.toLatin1(), 0);' \
        '    pp.Buffer.setText(nome);' '}')
    [ "$(rodar "$d")" = 1 ] || erro "arquivo novo: a impressão passou"
    grep -q "^sale/Plantado.cpp:$((n + 2)): a text handed to a printer that reads tags in imprimirNome, which is not in the table" "$d.out" &&
    grep -q "^sale/Plantado.cpp:$((n + 3)): a text handed to a printer that reads tags in imprimirNome, which is not in the table" "$d.out" ||
        erro "arquivo novo: linhas esperadas sale/Plantado.cpp:$((n + 2)) e $((n + 3)) não ditas: $(cat "$d.out")"
}
caso_comentario() {   # in a comment, a block comment and a text: nothing
    local d="$tmp/comentario"; copia "$d"
    plantar "$d/printing/PlantadoTexto.cpp" '// imp.imprimirComponente(nome) is what we avoid' \
        '/* interfaceEpson().ImprimeTextoTag(x);' '*/' 'const char* t = "pp.Imprimir(nome)";' >/dev/null
    [ "$(rodar "$d")" = 0 ] || erro "comentário ou texto contado: $(cat "$d.out")"
}
caso_removida() {   # a site taken away: the line must be lowered
    local d="$tmp/removida"; copia "$d"
    local arq="$d/printing/ReimpressaoPedido.cpp"
    local m; m=$(grep -n -F -m1 'imp.imprimirComponente(texto);' "$arq" | cut -d: -f1)
    [ -n "$m" ] || { erro "removida: a chamada não encontrada"; return; }
    sed -i "${m}d" "$arq"
    [ "$(rodar "$d")" = 1 ] || erro "removida: a tabela maior que o código passou"
    grep -q "^$script:[0-9]*: printing/ReimpressaoPedido.cpp imprimirCopiaReimpressao holds 0 calls where the table allows 1 (lower it or remove the line)" "$d.out" ||
        erro "removida: pedido de baixar a linha não dito: $(cat "$d.out")"
}
caso_teste_ausente() {   # the test a line names is gone
    local d="$tmp/teste"; copia "$d"
    sed -i 's/TextosComPalavrasDeTagSaemComoEscritos) {/TextosComPalavrasDeTagRenomeado) {/' "$d/tests/printing/ReimpressaoPedidoTest.cpp"
    [ "$(rodar "$d")" = 1 ] || erro "teste ausente: a linha passou"
    grep -q "^$script:[0-9]*: printing/ReimpressaoPedido.cpp imprimirCopiaReimpressao names the test ReimpressaoPedidoCopia.TextosComPalavrasDeTagSaemComoEscritos, which tests/ does not hold" "$d.out" ||
        erro "teste ausente: não dito: $(cat "$d.out")"
}

terminar "Verificação dos textos entregues às impressoras de tags: todos os casos plantados como esperado." \
    caso_na_funcao_listada caso_funcao_nova caso_arquivo_novo caso_comentario caso_removida caso_teste_ausente
