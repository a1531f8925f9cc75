#!/usr/bin/env bash
# The check of the test files' own namespace, against planted files: a copy
# of the sources passes as it is; then, one case at a time, a copy gets a test
# file without the block, with code before it or after it, and the check must
# fail naming exactly that file and line; a file written as the rule asks
# (comments and includes before the block) must not count.
# Usage: tests/nomes_dos_testes/plantar.sh [source folder]
script=scripts/verificar-nomes-dos-testes.sh
mais_pastas=tests
source "$(dirname "$0")/../fixtures/plantio.sh" "${1:-}"

conferir_copia_limpa

caso_cada_forma() {   # no block, code before it, code after it
    local d n
    d="$tmp/sem"; copia "$d"
    plantar "$d/tests/sale/PlantadoTest.cpp" '#include <gtest/gtest.h>' 'namespace {' \
        'int venda() { return 1; }' '}' 'TEST(Plantado, Venda) { EXPECT_EQ(venda(), 1); }' >/dev/null
    [ "$(rodar "$d")" = 1 ] || erro "sem o bloco: passou"
    grep -q "^tests/sale/PlantadoTest.cpp:1: no block .namespace arquivo_PlantadoTest" "$d.out" ||
        erro "sem o bloco: não dito: $(cat "$d.out")"

    d="$tmp/antes"; copia "$d"
    n=$(plantar "$d/tests/customers/PlantadoTest.cpp" '#include <gtest/gtest.h>' 'using namespace std;' \
        'namespace arquivo_PlantadoTest {' 'TEST(Plantado, Antes) {}' '}')
    [ "$(rodar "$d")" = 1 ] || erro "código antes: passou"
    grep -q "^tests/customers/PlantadoTest.cpp:$((n + 1)): code before" "$d.out" ||
        erro "código antes: não dito: $(cat "$d.out")"

    d="$tmp/depois"; copia "$d"
    n=$(plantar "$d/tests/printing/PlantadoTest.cpp" '#include <gtest/gtest.h>' \
        'namespace arquivo_PlantadoTest {' 'TEST(Plantado, Dentro) {}' '} // namespace arquivo_PlantadoTest' \
        'TEST(Plantado, Fora) {}')
    [ "$(rodar "$d")" = 1 ] || erro "código depois: passou"
    grep -q "^tests/printing/PlantadoTest.cpp:$((n + 3)): the file goes on after" "$d.out" ||
        erro "código depois: não dito: $(cat "$d.out")"
}
caso_nao_conta() {   # the rule's own shape, braces in texts and comments
    local d="$tmp/nao"; copia "$d"
    plantar "$d/tests/fiscal/PlantadoTest.cpp" '// A planted test file.' '#include <gtest/gtest.h>' \
        '/* namespace { */' 'namespace arquivo_PlantadoTest {' 'namespace {' \
        'const char* chave = "}{";' "char c = '}';" '}' 'TEST(Plantado, Certo) { EXPECT_TRUE(chave); }' \
        '} // namespace arquivo_PlantadoTest' '' >/dev/null
    [ "$(rodar "$d")" = 0 ] || erro "não conta: falhou: $(cat "$d.out")"
}

terminar "Verificação dos nomes próprios dos arquivos de teste: todos os casos plantados como esperado." \
    caso_cada_forma caso_nao_conta
