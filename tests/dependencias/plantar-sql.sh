#!/usr/bin/env bash
# scripts/verificar-sql.sh against a breach of each kind planted in a copy of
# the sources: the clean copy passes, each planted case fails naming its line.
set -uo pipefail
raiz="${1:?pasta de fontes}"
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
falhou=0
copiar() {
    rm -rf "$tmp/src"; mkdir -p "$tmp/src/scripts"
    for p in app core customers devices fiscal payment platform printing sale startup; do cp -r "$raiz/$p" "$tmp/src/"; done
    cp "$raiz/scripts/verificar-sql.sh" "$tmp/src/scripts/"
}
caso() {  # nome, arquivo, linha a plantar, texto esperado na saída
    copiar
    printf '%s\n' "$3" >>"$tmp/src/$2"
    saida=$(bash "$tmp/src/scripts/verificar-sql.sh" "$tmp/src" 2>&1) && { echo "FALHOU ($1): passou"; falhou=1; return; }
    grep -qF "$4" <<<"$saida" || { echo "FALHOU ($1): saída sem \"$4\":"; echo "$saida"; falhou=1; }
}
copiar
bash "$tmp/src/scripts/verificar-sql.sh" "$tmp/src" || { echo "FALHOU: a cópia limpa não passa"; falhou=1; }
n=$(($(wc -l <"$raiz/customers/JurosParcelas.cpp") + 1))
caso "escrita nova de uma linha compartilhada" customers/JurosParcelas.cpp \
    'const char* x = "Update Parcela set vlDesconto = :D Where dsDocumento = :X";' \
    "customers/JurosParcelas.cpp:$n: UPDATE Parcela escrito fora de db::EscritaNaLinhaLida"
caso "mais uma escrita numa tabela já dita" sale/store/GravacaoVenda.cpp \
    'const char* x = "update Pessoa set dsAtivo = :A where cdPessoa = :P";' \
    "sale/store/GravacaoVenda.cpp: 2 textos UPDATE Pessoa, ESCRITAS diz 1"
n=$(($(wc -l <"$raiz/customers/JurosParcelas.cpp") + 1))
caso "exclusão nova de linhas compartilhadas" customers/JurosParcelas.cpp \
    'const char* x = "Delete From Parcela Where dsLancamento = :N";' \
    "customers/JurosParcelas.cpp:$n: DELETE FROM Parcela sem motivo em APAGAMENTOS"
caso "mais uma exclusão numa tabela já dita" fiscal/CancelamentoPedido.cpp \
    'const char* x = "Delete From MovConta Where dsCheque = :N";' \
    "fiscal/CancelamentoPedido.cpp: 2 textos DELETE FROM MovConta, APAGAMENTOS diz 1"
n=$(($(wc -l <"$raiz/customers/ConsultaClientes.cpp") + 1))
caso "LIKE sem escape" customers/ConsultaClientes.cpp \
    'const char* x = "and P.nmPessoa Like :NOME ";' \
    "customers/ConsultaClientes.cpp:$n: LIKE sobre um parâmetro sem {ESCAPE}"
caso "LIKE de expressão sem escape" sale/dialogs/FrmConsultaProduto.cpp \
    'const char* x = "P.nmProduto LIKE (%1 {CONCAT} '"'"'%'"'"')";' \
    "LIKE sobre um parâmetro sem {ESCAPE}"
n=$(($(wc -l <"$raiz/customers/JurosParcelas.cpp") + 1))
caso "marca comparada com um literal" customers/JurosParcelas.cpp \
    'const char* x = "and P.dsAtivo = '"'"'S'"'"' ";' \
    "customers/JurosParcelas.cpp:$n: marca comparada com 'S'/'N' fora da regra"
n=$(($(wc -l <"$raiz/customers/JurosParcelas.cpp") + 1))
caso "marca por UPPER sem o nulo, contra 'N'" customers/JurosParcelas.cpp \
    'const char* x = "where UPPER(RTRIM(dsPromocao)) <> '"'"'N'"'"' and vlPreco > 0";' \
    "customers/JurosParcelas.cpp:$n: marca comparada com 'S'/'N' fora da regra"
n=$(($(wc -l <"$raiz/customers/JurosParcelas.cpp") + 1))
caso "marca numa lista IN" customers/JurosParcelas.cpp \
    'const char* x = "and COALESCE(O.dsEmUso, '"'"'N'"'"') in ('"'"'N'"'"')";' \
    "customers/JurosParcelas.cpp:$n: marca comparada com 'S'/'N' fora da regra"
caso "mais uma marca num arquivo já dito" core/ManutencaoInventario.cpp \
    'const char* x = "and P.dsAtivo <> '"'"'N'"'"'";' \
    "core/ManutencaoInventario.cpp: 3 textos comparam uma marca com 'S'/'N' fora da regra, MARCAS diz 2"
copiar
printf '%s\n' 'const char* x = "Update Produto set dsAtivo = '"'"'S'"'"', nrQtd = 0 Where cdProduto = :P and UPPER(RTRIM(COALESCE(dsAtivo, '"'"'N'"'"'))) <> '"'"'S'"'"' and UPPER(RTRIM(COALESCE(dsImpresso, '"'"'N'"'"'))) not in ('"'"'S'"'"','"'"'O'"'"')";' \
    >>"$tmp/src/core/ComparacaoCodigos.h"
saida=$(bash "$tmp/src/scripts/verificar-sql.sh" "$tmp/src" 2>&1) || {
    grep -q "marca" <<<"$saida" && { echo "FALHOU (a regra e a escrita de uma marca passam):"; echo "$saida"; falhou=1; }
}
exit $falhou
