#!/usr/bin/env bash
# Checks two rules of the SQL written in the code's texts.
#
# 1. A row two tills can reach is written only through db::EscritaNaLinhaLida
#    (platform/db/EscritaNaLinhaLida.h), which names every column it sets at
#    the value this till read. An "UPDATE <tabela> SET" written in a text
#    anywhere else must be named in ESCRITAS below: file, table, how many
#    such texts the file holds for that table, and why none of them needs the
#    guard. A new one fails until it goes through the helper or its line
#    here says why it is safe; a line that no longer matches fails too.
#    A "DELETE FROM <tabela>" text is named likewise in APAGAMENTOS (the
#    table as written: "%1" for one the code fills in), with why the rows it
#    takes are still the ones this till decided on: a delete keyed too
#    loosely takes another till's rows of the same number, and one resting
#    on a count read before takes rows nobody was asked about.
# 2. Typed text in LIKE stands for itself: every text holding LIKE followed
#    by a parameter (":nome", or "%1" filled with one) carries {ESCAPE}, and
#    the parameter is bound through platform/db/TextoLike.h. LIKEs over a
#    fixed pattern are named in LIKES with why.
#
# 3. A flag column ('S'/'N') may be written by another program as 's', 'n'
#    or 'S '. SQL compares a flag only through the rule: the column as
#    UPPER(RTRIM(COALESCE(coluna, 'N'))) (core/ComparacaoCodigos.h
#    marcaLigadaSql, core/PartesLancamento.h linhaNaoCancelada). A text
#    comparing a column with a literal 'S' or 'N' (=, <>, !=, IN) any other
#    way must be named in MARCAS below: file, how many such texts, and why
#    a mark of another program gives no wrong answer there. The "= 'S'" of
#    a SET (after SET or a comma, or before a comma or WHERE) is a write,
#    not a comparison.
#
# Texts are the "..." literals of .cpp and .h files under the product's
# folders (tests/, bench/ and the schema's migrations and demo data are
# not checked). Prints one line per breach and exits 1 when there is one.
# Usage: scripts/verificar-sql.sh [source folder]

# File, table, number of texts, why no guard is needed.
# Reasons: "lock" the row is read under its lock in the same transaction;
# "own" only this till writes the row (its own number in the key); "state"
# the WHERE is the state the write changes (a claim), set from nothing read
# before; "increment" each column set adds to or works out from what is
# stored; "rule" a fixed value every writer sets the same, from nothing read.
: <<'ESCRITAS'
core/Atualizacao.cpp                ProgramasQuorvel  1  state: the row's version is the guard, and the write bumps it (nrVersao = :lida); the binary goes with its version
core/InicioTurno.cpp                ItePromocao       2  state: promotions started and ended by date; each row's WHERE is its own state, no value read before
core/InicioTurno.cpp                Sequencial        1  state: the panel counter reset only where it still holds the value read (its only column)
core/FrmAlteraSenha.cpp             Senha             2  lock: the user's row read again under its lock in the same transaction, the current password compared there
devices/uFuncoesECF.cpp             AbreCupom         1  own: the row of this till's number and day
payment/FechamentoParcialCaixa.cpp  AbreCupom         1  own: the row of this till, shift and operator
fiscal/CancelamentoPedido.cpp       Lancto            1  state: the cancellation's claim (only where dsCancelado is still empty); dsObs and dtCancelamento are written by the one cancellation that wins it
fiscal/CancelamentoPedido.cpp       Orcamento         2  state: the pre-sale of the cancelled order, found by the order's number that only this cancellation (first past the launch's claim in the same transaction) frees
fiscal/CancelamentoPedido.cpp       Produto           2  increment: stock given back (nrQtdReal +/- quantity); dsAtivo = 'S' a rule
fiscal/CancelamentoPedido.cpp       ITELOTE           1  increment: the batch's quantity
fiscal/ReenvioNFCe.cpp              sequencialNFC     1  increment: the NFC-e number
fiscal/ReenvioNFCe.cpp              Lancto            1  rule: the protocol the tax authority gave this very note; keyed by its number and model
fiscal/ReenvioNFCe.cpp              XML_Emitidos      1  rule: as Lancto
payment/TefDial.cpp                 Sequencial        2  lock: the TEF counter read under its lock in the same transaction
payment/CaixaOperacoes.cpp          Sequencial        1  increment: the launch counter, read under its lock
payment/AdmTef.cpp                  Sequencial        1  increment: the launch counter, read under its lock
platform/db/OperacaoUnica.cpp       OperacaoCaixa     1  state: the after-commit claim, only where dtConcluida is still empty (its only column)
sale/store/LiberacaoComanda.cpp           orcamento   2  state: the pre-sale's printed flag given back only where still as this sale set it (its in-use mark is freed by ImportacaoPrevenda)
sale/store/LiberacaoComanda.cpp           comanda     2  state: the finished flag of the comandas of this sale's merged pre-sale cleared by its number (released from the merge by soltarComandasDaJuncao, ComandaJuncao); a comanda's own only when its pre-sale was given back (still not printed, its row held)
sale/store/LiberacaoComanda.cpp           mesa        1  rule: the table of a comanda given back to use
sale/imports/FinalizacaoComanda.cpp       comanda     1  rule: the comanda of the pre-sale this sale stored, closed
sale/imports/FinalizacaoComanda.cpp       andamentoPedido  2  rule: the order's progress of the pre-sale this sale stored
sale/imports/FinalizacaoComanda.cpp       mesa        1  state: the table freed only while no comanda of it is open nor merged into a pre-sale still to be sold, checked in the same statement (the store and the finish of a comanda)
sale/imports/ImportacaoPrevenda.cpp       orcamento   4  state: the in-use claim only where the mark is free, and its release only where the row holds this till's claim (with and without the owner's columns)
sale/imports/ImportacaoPrevenda.cpp       Orcamento   2  state: the lock-taking no-op (dsEmUso = dsEmUso) and the write-off, each only where the pre-sale is still free for it
sale/store/RotinasVenda.cpp         Sequencial        6  increment: the sale's counters; a number the sale's customer holds already passed over under the counter's lock
sale/store/ComandaJuncao.cpp        Sequencial        1  lock: the counter moved on to the number the merge takes, under the write lock its own advance took in the same transaction
sale/store/ComandaJuncao.cpp        orcamento         2  state: the merged pre-sales claimed where still not printed (condicaoPrevendaNaoImpressa) and free, given back by this merge's own number
sale/store/ComandaJuncao.cpp        comanda           3  state: the comandas claimed where still open and unmerged, released by this merge's own number
sale/store/ComandaJuncao.cpp        AndamentoPedido   1  rule: the merge's time on the main order
sale/store/ComandaJuncao.cpp        andamentoPedido   2  state: the progress kept by this merge, put back by its own number
sale/store/ComandaJuncao.cpp        mesa              5  state: the tables this merge holds in use, marked with this till as owner where the database keeps owners; put back, or handed to another open merge's till, only where the row still holds that mark
sale/store/GravacaoVenda.cpp        Lancto            1  own: the sale this transaction has just inserted (its number, person and status), what its credit settlement took
sale/store/GravacaoVenda.cpp        Recibo            1  own: the receipts of the credit settlement this transaction has just inserted (by their ids), named after its sale
sale/store/GravacaoVenda.cpp        Pessoa            1  rule: the sale's customer made active (dsAtivo = 'S' where it is not)
sale/store/GravacaoVenda.cpp        ITELOTE           1  increment: the batch's quantity, worked out to six places (sqlTirarDoLote, every batch write of the store)
sale/store/GravacaoVenda.cpp        Produto           3  increment: stock (nrQtdReal +/- quantity); dsAtivo = 'S' a rule
ESCRITAS

# File, table, number of texts, why the rows deleted are the ones decided on.
# Reasons as above, and "claim" the rows of what the same transaction won
# first (a guarded update or delete whose row count decided), keyed by its
# own person, status and number; "as read" every column read is in the WHERE
# (or was checked by a guarded write just before).
: <<'APAGAMENTOS'
core/Atualizacao.cpp                kelv_assinatura_programa  1  state: after the publication won its version guard in the same transaction; the signature goes with the binary
customers/CadastroCliente.cpp       %1         2  as read: the document of the kind the customer no longer is, written back as read first; the customer's own rows after the deletion's lock and its look again inside the transaction
customers/CadastroCliente.cpp       Orcamento  2  lock: the customer's pre-sales not in use, after the deletion's lock; the open ones only as many as the operator accepted (more: rolled back)
customers/CadastroTelefone.cpp      Telefone   1  as read: every column listed is in the WHERE, and a row count of none refuses
fiscal/CancelamentoPedido.cpp       Caixa      1  claim: the order's own till rows (person, status, number, the sale's till), after the cancellation's claim
fiscal/CancelamentoPedido.cpp       Parcela    1  claim: the order's open instalments and the settled ones the operator was shown and took, each held first as shown (EscritaNaLinhaLida); one left refuses all
fiscal/CancelamentoPedido.cpp       IteRecibo  2  claim: the line under the order's number of the receipt its own till rows (person, status, number, the sale's till) name, before they go, after the cancellation's claim; and the lines of the credit settlement's receipts that name the order
fiscal/CancelamentoPedido.cpp       Recibo     2  claim: that receipt, of the order's person, once no line is left under it; and the credit settlement's receipts that name the order (its person, status and number), after the cancellation's claim
fiscal/CancelamentoPedido.cpp       Cheque     1  claim: the order's cheques by its person, number and day, only while still to clear and not returned
fiscal/CancelamentoPedido.cpp       MovConta   1  claim: the sale's bank rows by its number, day and its own till rows' receipts (another sale of the same number has its own)
fiscal/CancelamentoPedido.cpp       %1         2  claim: the card receivables the order's own rows tell apart (core/RecebivelCartao), and those under the order's person and number
fiscal/CancelamentoPedido.cpp       IteLctoLote  1  claim: the order's rows, by its person, status and number
fiscal/CancelamentoPedido.cpp       IteLcto    1  claim: as IteLctoLote
fiscal/CancelamentoPedido.cpp       Lancto     1  claim: the order itself, reused
fiscal/CancelamentoPedido.cpp       UsoPontos  1  claim: the loyalty use of the order itself, reused (its person, status and number), with its rows
fiscal/CancelamentoPedido.cpp       Orcamento  1  claim: the pre-sale of the order's person and number
fiscal/CancelamentoPedido.cpp       PedidoVendido  1  claim: the orders this sale (its person and number) sold
sale/store/ComandaJuncao.cpp        Orcamento  1  state: the merged pre-sale only while not printed nor in use; its row count decides
sale/store/ComandaJuncao.cpp        %1         1  claim: the merged pre-sale's items, memo and progress, after it went
sale/store/LiberacaoComanda.cpp     IteOrcamento  1  lock: the joined pre-sale held free for the store's claim (reterPrevendaLivre) in the same transaction
sale/store/LiberacaoComanda.cpp     memoOrcamento  1  lock: as IteOrcamento
sale/store/LiberacaoComanda.cpp     orcamento  1  lock: as IteOrcamento
sale/store/LiberacaoComanda.cpp     iteAcompanhamento  1  lock: as IteOrcamento
sale/store/LiberacaoComanda.cpp     andamentoPedido  1  lock: as IteOrcamento
APAGAMENTOS

# File, number of texts, why the LIKE's parameter is not typed text.
: <<'LIKES'
customers/Destinatario.cpp          1  the default consumer: the fixed pattern "%CONSUMIDOR%"
core/ManutencaoInventario.cpp       1  a column's text against the fixed patterns of an exponent
LIKES

# File, number of texts, why a mark of another program gives no wrong answer.
# Reasons: "rule" the rule's own text; "own" a value only this program
# writes and reads back; "status" a column of more letters than 'S'/'N',
# compared as its writers write it; "left" named on a verification page.
: <<'MARCAS'
core/ComparacaoCodigos.h               1  rule: marcaLigadaSql, the rule's tail
core/PartesLancamento.cpp              1  rule: linhaNaoCancelada, the rule's tail
core/DAOPremio.cpp                     1  the second half of a UNION whose first half takes every prize of the period already: the product's marks change no row
core/ManutencaoInventario.cpp          2  the shop's inventory procedure's own rule: a rate without a flag stays out of the snapshot, as the procedure does (both texts, tested)
sale/imports/ImportacaoPrevenda.cpp    1  own: the release of this till's own in-use claim, written 'S' with its till and id just before
sale/screen/FrmPrincipalDescontos.cpp  1  status: IteOrcamento.dsSituacao, an item's situation, not a flag
sale/screen/FrmPrincipalRecibos.cpp    1  own: the pre-sale this sale has just written off (dsImpresso set 'S' by the import)
sale/store/GravacaoVenda.cpp           1  the guard of a write that sets the same mark: an 's' customer is rewritten 'S', the same meaning
MARCAS

set -uo pipefail
raiz="${1:-$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)}"
[ -d "$raiz" ] || { echo "Pasta de fontes não encontrada: $raiz" >&2; exit 2; }
cd "$raiz" || exit 2

tabela() { sed -n "/^: <<'$1'\$/,/^$1\$/p" "${BASH_SOURCE[0]}" | sed '1d;$d'; }

pastas=(app core customers devices fiscal payment platform printing sale startup)
arquivos=$(find "${pastas[@]}" -type f \( -name '*.cpp' -o -name '*.h' \) \
    -not -path 'platform/db/schema/*' -not -name 'InstalacaoDemo.cpp' | sort)

# The "..." literals of each line, one per output line: file<TAB>line<TAB>text.
literais() {
    # shellcheck disable=SC2086
    grep -HnoE '"([^"\\]|\\.)*"' $arquivos | sed -E 's/^([^:]*):([0-9]+):/\1\t\2\t/'
}

falhas=0
todos=$(literais)

# Each (file, table) the sources name in a statement, against the count its
# table of reasons gives: a site not listed, a count apart, a listed site
# gone. $1 the table of reasons, $2 the sites found (file TAB table TAB line),
# $3 the statement as told, $4 what an unlisted site is told, $5 the verb a
# listed site no longer has.
conferir() {
    local nome=$1 achados=$2 comando=$3 foraDaTabela=$4 verbo=$5 contagem esperadas f t n e l linhas
    contagem=$(awk -F'\t' 'NF { c[$1 "\t" $2]++; l[$1 "\t" $2] = l[$1 "\t" $2] " " $3 } END { for (k in c) print k "\t" c[k] "\t" l[k] }' <<<"$achados" | sort)
    esperadas=$(tabela "$nome" | awk 'NF >= 3 { print $1 "\t" $2 "\t" $3 }' | sort)
    while IFS=$'\t' read -r f t n linhas; do
        [ -z "$f" ] && continue
        e=$(awk -F'\t' -v f="$f" -v t="$t" '$1 == f && $2 == t { print $3 }' <<<"$esperadas")
        if [ -z "$e" ]; then
            for l in $linhas; do echo "$f:$l: $comando $t $foraDaTabela"; done
            falhas=1
        elif [ "$e" != "$n" ]; then
            echo "$f: $n textos $comando $t, $nome diz $e (linhas:$linhas)"
            falhas=1
        fi
    done <<<"$contagem"
    while IFS=$'\t' read -r f t n; do
        [ -z "$f" ] && continue
        if ! awk -F'\t' -v f="$f" -v t="$t" '$1 == f && $2 == t { achou = 1 } END { exit !achou }' <<<"$contagem"; then
            echo "scripts/verificar-sql.sh: $nome nomeia $f $t, que não tem mais $verbo: tire a linha"
            falhas=1
        fi
    done <<<"$esperadas"
}

# --- 1. writes of shared rows -------------------------------------------------
achadas=$(awk -F'\t' '{ t = tolower($3); if (match(t, /update[ \t]+[a-z_0-9]+[ \t]+set([^a-z_0-9]|$)/)) {
    s = substr($3, RSTART, RLENGTH); split(s, p, /[ \t]+/); print $1 "\t" p[2] "\t" $2 } }' <<<"$todos")
conferir ESCRITAS "$achadas" UPDATE \
    "escrito fora de db::EscritaNaLinhaLida (use-o, ou diga em ESCRITAS por que não precisa)" UPDATE

# --- 1b. deletes of shared rows ----------------------------------------------
apagadas=$(awk -F'\t' '{ t = tolower($3); if (match(t, /delete[ \t]+from[ \t]+[a-z_0-9%]+/)) {
    s = substr($3, RSTART, RLENGTH); n = split(s, p, /[ \t]+/); print $1 "\t" p[n] "\t" $2 } }' <<<"$todos")
conferir APAGAMENTOS "$apagadas" "DELETE FROM" \
    "sem motivo em APAGAMENTOS (diga por que as linhas apagadas são as decididas)" DELETE

# --- 2. typed text in LIKE ----------------------------------------------------
semEscape=$(awk -F'\t' '{ t = tolower($3); if (match(t, /(^|[^a-z_])like[^a-z_]/)) { resto = substr($3, RSTART);
    if (resto ~ /:[A-Za-z_]|%[0-9]/ && $3 !~ /\{ESCAPE\}/) print $1 "\t" $2 } }' <<<"$todos")
contagemLike=$(awk -F'\t' '{ c[$1]++; l[$1] = l[$1] " " $2 } END { for (k in c) print k "\t" c[k] "\t" l[k] }' <<<"$semEscape" | sort)
esperadasLike=$(tabela LIKES | awk 'NF >= 2 { print $1 "\t" $2 }' | sort)
while IFS=$'\t' read -r f n linhas; do
    [ -z "$f" ] && continue
    e=$(awk -F'\t' -v f="$f" '$1 == f { print $2 }' <<<"$esperadasLike")
    if [ "$e" != "$n" ]; then
        for l in $linhas; do echo "$f:$l: LIKE sobre um parâmetro sem {ESCAPE} (texto digitado: db::escaparLike)"; done
        falhas=1
    fi
done <<<"$contagemLike"
while IFS=$'\t' read -r f n; do
    [ -z "$f" ] && continue
    if ! awk -F'\t' -v f="$f" '$1 == f { achou = 1 } END { exit !achou }' <<<"$contagemLike"; then
        echo "scripts/verificar-sql.sh: LIKES nomeia $f, que não tem mais LIKE sem {ESCAPE}: tire a linha"
        falhas=1
    fi
done <<<"$esperadasLike"

# --- 3. flags compared outside the rule ----------------------------------------
# The rule's left side is UPPER(RTRIM(COALESCE(coluna, 'N'))); against 'S'
# also its equals: COALESCE to '', "UPPER(RTRIM(coluna)) = 'S'" (NULL is not
# 'S' either way), and "<> 'S'" after "coluna is null or".
marcas=$(awk -F'\t' '{ resto = tolower(substr($3, 2, length($3) - 2)); texto = resto
    while (match(resto, /(=|<>|!=)[ \t]*'"'"'[sn]'"'"'|(^|[^a-z_])in[ \t]*\([ \t]*'"'"'[sn]'"'"'/)) {
        antes = substr(resto, 1, RSTART - 1); op = substr(resto, RSTART, RLENGTH); depois = substr(resto, RSTART + RLENGTH)
        sim = op ~ /'"'"'s'"'"'$/
        regra = antes ~ /upper\(rtrim\(coalesce\([a-z_0-9.]+,[ \t]*'"'"'n'"'"'\)\)\)[ \t]*(not[ \t]*)?$/ ||
                (sim && antes ~ /upper\(rtrim\(coalesce\([a-z_0-9.]+,[ \t]*'"'"''"'"'\)\)\)[ \t]*$/) ||
                (op ~ /^=/ && sim && antes ~ /upper\(rtrim\([a-z_0-9.]+\)\)[ \t]*$/) ||
                (sim && antes ~ /upper\(rtrim\([a-z_0-9.]+\)\)[ \t]*$/ && texto ~ /is null\)? or/)
        escrita = op ~ /^=/ && (antes ~ /(^|[^a-z_])set[ \t]+[a-z_0-9.]+[ \t]*$/ || antes ~ /,[ \t]*[a-z_0-9.]+[ \t]*$/ ||
                  depois ~ /^[ \t]*,/ || (antes ~ /^[ \t]*[a-z_0-9.]+[ \t]*$/ && depois ~ /^[ \t]*where([^a-z_]|$)/))
        if (!regra && !escrita) print $1 "\t" $2
        resto = depois
    } }' <<<"$todos")
contagemMarcas=$(awk -F'\t' 'NF { c[$1]++; l[$1] = l[$1] " " $2 } END { for (k in c) print k "\t" c[k] "\t" l[k] }' <<<"$marcas" | sort)
esperadasMarcas=$(tabela MARCAS | awk 'NF >= 2 { print $1 "\t" $2 }' | sort)
while IFS=$'\t' read -r f n linhas; do
    [ -z "$f" ] && continue
    e=$(awk -F'\t' -v f="$f" '$1 == f { print $2 }' <<<"$esperadasMarcas")
    if [ -z "$e" ]; then
        for l in $linhas; do echo "$f:$l: marca comparada com 'S'/'N' fora da regra (UPPER(RTRIM(COALESCE(coluna, 'N'))), marcaLigadaSql; ou diga em MARCAS por que não precisa)"; done
        falhas=1
    elif [ "$e" != "$n" ]; then
        echo "$f: $n textos comparam uma marca com 'S'/'N' fora da regra, MARCAS diz $e (linhas:$linhas)"
        falhas=1
    fi
done <<<"$contagemMarcas"
while IFS=$'\t' read -r f n; do
    [ -z "$f" ] && continue
    if ! awk -F'\t' -v f="$f" '$1 == f { achou = 1 } END { exit !achou }' <<<"$contagemMarcas"; then
        echo "scripts/verificar-sql.sh: MARCAS nomeia $f, que não compara mais marca fora da regra: tire a linha"
        falhas=1
    fi
done <<<"$esperadasMarcas"

exit $falhas
