/*
 * Builds one sale on the server with a single select. The SQL text creates the function
 * kelv_bench_venda; gravar flattens the items of a TVendaParaGravar into nine parallel lists,
 * arranjo writes each list as a PostgreSQL array literal, and the function's return value, the new
 * sale number, comes back as the query's only field. SQL_FUNCAO must already have been run on the
 * same database, because gravar calls the function without creating it.
 */
#pragma once
// The anchor of the store on PostgreSQL: the writes of the bench's sale (the
// rows of bench_gravacao_venda's bare baseline: the counter raised under its
// row lock, the header, the items, batches and stock, the instalment, the
// receipt and its line, the till rows, the MAX + 1 bank movement and cheque
// under the same numbering locks, the customer flag) run as one server-side
// function per sale: one round trip, one transaction, nothing for the client
// to do but bind the sale's values. The function takes the sale's shape of
// the scenario (any number of lines, cash, one transfer, one cheque).

#include "platform/db/Conexao.h"
#include "platform/db/Query.h"
#include "platform/money/Currency.h"
#include "sale/store/GravacaoVenda.h"

#include <QDate>
#include <QStringList>

namespace venda_no_servidor {

// The UPDATE of Sequencial keeps its row locked until the transaction ends, so concurrent sales
// queue there and get different numbers. Number 42 becomes '000042', while 1234567 is kept as it
// is, since lpad would cut it to six characters. The advisory locks stop two sales from reading
// the same MAX before inserting; every sale takes them in the same order, movconta then cheque, so
// they can't deadlock on each other. Till rows come from a three-row VALUES list filtered by valor
// > 0, one row per means of payment used.
inline const char* SQL_FUNCAO = R"SQL(
CREATE OR REPLACE FUNCTION kelv_bench_venda(
    p_cliente int, p_uf text, p_vendedor int, p_status text, p_tipo int, p_parcelas int,
    p_total numeric, p_produtos numeric, p_ind_pgto text,
    p_cd int[], p_qtd numeric[], p_preco numeric[], p_estoque int[], p_baixa boolean[], p_cst text[],
    p_lote text[], p_validade date[], p_qlote numeric[],
    p_avista numeric, p_dinheiro numeric,
    p_transf numeric, p_conta text, p_tpag text, p_participante text,
    p_cheque numeric, p_ch_extenso text, p_ch_data date, p_ch_banco text, p_ch_agencia text, p_ch_conta text,
    p_ch_numero text, p_ch_titular text, p_usuario text, p_vendedor_texto text,
    p_operador int, p_turno int, p_caixa int) RETURNS text LANGUAGE plpgsql AS $$
DECLARE
    v_hoje date := current_date;
    v_n bigint;
    v_numero text;
    v_documento text;
    v_recibo int;
    i int;
BEGIN
    UPDATE Sequencial SET nrPedidos = COALESCE(nrPedidos, 0) + 1 RETURNING nrPedidos INTO v_n;
    v_numero := CASE WHEN length(v_n::text) >= 6 THEN v_n::text ELSE lpad(v_n::text, 6, '0') END;

    INSERT INTO Lancto (dsLancamento, cdPessoa, dsStatus, cdTipo, dtMaterial, dtEmissao, Dt_Efefiva_E_S,
        nrParcelas, vlValor, dsUf, vlDesconto, vlAcrescimo, dsOBS, nrBaseCalculoIcms, nrValorIcms, nrBaseIcmsSub,
        nrIcmsSub, vlFrete, nrFrete, vlvalorProd, dsSerie, dsModelo, vlIpi_Nota, vlDesPAcessorias, vlSeguro,
        dsCancelado, cdComissao, vlComissao, AIDF, CDCOBRANCA, CDCONVENIO, cdTipoCartao, cdMedico, cdConvenio_H,
        cdPaciente, IND_PGTO, vlPIS, vlCOFINS, NRCHVACESSO, dsFlag, VL_FCP_UF_DEST, VL_ICMS_UF_DEST, VL_ICMS_UF_REM)
    VALUES (v_numero, p_cliente, p_status, p_tipo, NULL, v_hoje, v_hoje, p_parcelas, p_total, p_uf, 0, 0, NULL,
        0, 0, 0, 0, 0, 0, p_produtos, NULL, NULL, 0, 0, 0, NULL, p_vendedor, 0, NULL, NULL, NULL, NULL, NULL, NULL,
        NULL, p_ind_pgto, 0, 0, NULL, '1', 0, 0, 0);

    INSERT INTO IteLcto (cdIteLcto, cdProduto, dsLancamento, cdPessoa, dsStatus, vlUnitario_Desc, vlUnitario, nrQtd,
        dsCfop, fl_Estoque, dsCancelado, nrNumeroItem, nrValorDesconto, nrBaseCalculoIcms, bcFrete, nrBaseIcmsSub,
        nrValorIpi, nrAliquotaIcms, nrAliquotaIpi, vlUnitario_Bruto, vlIcms_St, nrAliq_Pis, NRALIQ_COFINS, dsPis_CST,
        DSCOFINS_CST, VLPIS, VLCOFINS, BCPIS, BCCOFINS, Red_BC, dsCST, vlDespAcessorias, conv_qtd, vlFrete, vlSeguro,
        nrLote, dsValidade, id_Entrega, vlCompra, nrCustoAquisicao, nrCustoVenda)
    SELECT k, p_cd[k], v_numero, p_cliente, p_status, p_preco[k], p_preco[k], p_qtd[k], NULL, p_estoque[k], NULL, k,
        0, 0, 0, 0, 0, 0, 0, p_preco[k], 0, 0, 0, '', '', 0, 0, 0, 0, 0, p_cst[k], 0, 1, 0, 0, p_lote[k],
        p_validade[k], NULL, 0, 0, 0
    FROM generate_subscripts(p_cd, 1) AS k;

    FOR i IN 1 .. array_length(p_cd, 1) LOOP
        CONTINUE WHEN NOT p_baixa[i];
        IF p_lote[i] IS NOT NULL THEN
            UPDATE ITELOTE SET NRQTD = NRQTD - p_qlote[i] WHERE NRLOTE = p_lote[i] AND CDPRODUTO = p_cd[i]
                AND dsLancamento = '' AND cdPessoa = -1;
        END IF;
        UPDATE Produto SET nrQtdReal = ROUND(CAST(nrQtdReal - p_qtd[i] AS NUMERIC(18,6)), 3), dsAtivo = 'S'
            WHERE cdProduto = p_cd[i];
    END LOOP;

    v_documento := right(v_numero || '-1/1', 10);
    INSERT INTO Parcela (dsLancamento, cdPessoa, dsStatus, nrParcelas, dsDocumento, vlValor, dtVencimento,
        vlAmortizado, dtPagamento, vlAcrescimo, vlDesconto, dsObservacao)
    VALUES (v_numero, p_cliente, p_status, 1, v_documento, p_avista, v_hoje, p_avista, v_hoje, 0, 0, NULL);
    INSERT INTO Recibo (cdPessoa, dtEmissao, cdPessoa_1, vlValor) VALUES (p_cliente, v_hoje, p_vendedor, p_avista)
        RETURNING idRecibo INTO v_recibo;
    INSERT INTO IteRecibo (nrRecibo, dsLancamento, dsDocumento, vlpagamento)
        VALUES (v_recibo, v_numero, v_documento, p_avista);

    INSERT INTO Caixa (dsLancamento, cdPessoa, dtEfetiva, dsStatus, cdPessoa_1, dtData, nrRecibo, vlValor, dsDeb_Cred,
        dsExtenso, dsCaixa, cdTurno, cd_Caixa, dsFlag, dstPag, cdParticipante)
    SELECT v_numero, p_cliente, localtimestamp(3), p_status, p_operador, v_hoje, v_recibo, l.valor, 'C', l.extenso,
        'Venda de Produtos', p_turno, p_caixa, 'F', l.tpag, l.participante
    FROM (VALUES (1, 'Dinheiro', p_dinheiro, NULL::text, NULL::text),
                 (2, 'Depóst Bancário', p_transf, p_tpag, p_participante),
                 (3, p_ch_extenso, p_cheque, NULL, NULL)) AS l(k, extenso, valor, tpag, participante)
    WHERE l.valor > 0 ORDER BY l.k;

    PERFORM pg_advisory_xact_lock(hashtext('movconta'));
    PERFORM pg_advisory_xact_lock(hashtext('cheque'));
    IF p_transf > 0 AND p_conta <> '' THEN
        INSERT INTO MovConta (cdlancto, nrConta, dtdata, dstipo, vlValor, dsCheque, dsHistorico, nrRecibo)
        SELECT COALESCE(MAX(cdlancto), 0) + 1, p_conta, v_hoje, 'C', p_transf, v_numero,
            'Transferencia/PIX no ato da venda', v_recibo FROM MovConta;
    END IF;
    IF p_cheque > 0 THEN
        INSERT INTO Cheque (nrCodigo, DtCompensacao, vlCheque, dtcadastro, dsstatus, dsDeb_Cred, dsCheque, nrConta,
            dsMemo, dtBompara, cdBanco, cdPessoa, dscomp, dsAgencia, CpfCnpj, dtAlteracao, dsUsuario, dsVendedor,
            dsCorrentista, dsNota, dsTel, dsSitCheque)
        SELECT COALESCE(MAX(nrCodigo), 0) + 1, p_ch_data, p_cheque, v_hoje, 'A', 'C', p_ch_numero, p_ch_conta, '',
            p_ch_data, p_ch_banco, p_cliente, '', p_ch_agencia, '', v_hoje, p_usuario, p_vendedor_texto,
            p_ch_titular, v_numero, '', NULL FROM Cheque;
    END IF;

    UPDATE Pessoa SET dsAtivo = 'S' WHERE cdPessoa = p_cliente AND dsAtivo <> 'S';
    RETURN v_numero;
END $$
)SQL";

// An array literal of PostgreSQL ("{a,b,NULL}"), each element quoted.
inline QString arranjo(const QStringList& itens, bool comAspas = true) {
    // An empty list gives "{}".
    QStringList saida;
    for (const QString& i : itens) {
        // Null and empty differ here: a null QString becomes the bare word NULL, which PostgreSQL
        // reads as a missing element, while an empty one becomes "" when quoted. Inside quotes,
        // NULL would be ordinary text.
        if (i.isNull()) {
            saida << QStringLiteral("NULL");
        } else if (comAspas) {
            QString t = i;
            // The backslash has to be doubled first; done second, it would also double the
            // backslashes just put before the quotes. The element a"b leaves here as a\"b.
            t.replace(QLatin1Char('\\'), QStringLiteral("\\\\")).replace(QLatin1Char('"'), QStringLiteral("\\\""));
            saida << QLatin1Char('"') + t + QLatin1Char('"');
        } else {
            // Unquoted elements must be plain numbers or booleans: a comma or brace would change
            // the array's shape, and an empty element, as in {1,,2}, is a malformed literal.
            saida << i;
        }
    }
    return QLatin1Char('{') + saida.join(QLatin1Char(',')) + QLatin1Char('}');
}

// Stores one sale through the function: one statement, every value bound.
inline QString gravar(db::Query& q, TVendaParaGravar& v) {
    // totaisNF, pagamento and its dinheiro, transferencia and cheque parts are dereferenced
    // without a test, so the caller must have filled them all in.
    const TImpostosNF& t = *v.totaisNF;
    const TPagamentoComposto* p = v.pagamento;
    // The function reads every array with the same subscript k, so each pass of the loop must
    // append exactly one element to each of the nine lists. At least one item is needed:
    // array_length of an empty array is NULL, and plpgsql raises an error on a NULL loop bound.
    QStringList cd, qtd, preco, estoque, baixa, cst, lote, validade, qlote;
    for (const TItemNF* item : *v.listaDeItensNF) {
        cd << item->_codigo;
        // Fifteen significant digits drop the binary noise of a double: 0.1 + 0.2 goes out as 0.3.
        // QString::number ignores the locale, so the decimal separator is a point and can't be
        // taken for the array's comma.
        qtd << QString::number(item->_quantidade, 'g', 15);
        preco << item->_precoUnitario.paraTextoSql();
        estoque << (item->_alterarEstoque ? QStringLiteral("1") : QStringLiteral("0"));
        // Stock is lowered only for a product that also moves stock. An item that moves stock but
        // isn't a product still sends 1 in estoque, which is just stored on its line, and the
        // function's loop skips it.
        baixa << (item->_isProduto && item->_alterarEstoque ? QStringLiteral("t") : QStringLiteral("f"));
        cst << item->_CST_ICMS;
        if (item->_listaDeLoteValidade.isEmpty()) {
            // Null strings hold the item's place in the three batch lists; a NULL p_lote makes the
            // function skip the ITELOTE update.
            lote << QString();
            validade << QString();
            qlote << QString();
        } else {
            // The function takes one batch per line, so the item's first one is sent.
            const TLoteValidade* l = item->_listaDeLoteValidade.Items(0);
            lote << l->_nLote;
            validade << l->_dVal.date().toString(Qt::ISODate);
            qlote << QString::number(l->_qLote, 'g', 15);
        }
    }
    // Without a transfer, or a cheque below, the pointer stays null and a zero value is bound,
    // which the function's "> 0" tests turn into no row at all.
    const TTransferencia* tr = p->transferencia->listaTransferencias.isEmpty()
                                   ? nullptr
                                   : p->transferencia->listaTransferencias.Items(0);
    const TCheque* ch = p->cheque->cheques.isEmpty() ? nullptr : p->cheque->cheques.Items(0);
    // The client's date serves only to pick the cheque's label; the dates of the sale's rows come
    // from current_date on the server.
    const QDate hoje = QDate::currentDate();
    // Arguments match the function's parameters by position, so a change in its parameter list
    // must be repeated here. The arrays travel as text, and each CAST gives them the type the
    // parameter declares.
    q.setSQL(QStringLiteral(
        "select kelv_bench_venda(:CLI, :UF, :VEND, :STATUS, :TIPO, :PARC, CAST(:TOTAL AS numeric), "
        "CAST(:PROD AS numeric), :IND, CAST(:CD AS int[]), CAST(:QTD AS numeric[]), CAST(:PRECO AS numeric[]), "
        "CAST(:EST AS int[]), CAST(:BAIXA AS boolean[]), CAST(:CST AS text[]), CAST(:LOTE AS text[]), "
        "CAST(:VAL AS date[]), CAST(:QLOTE AS numeric[]), CAST(:AVISTA AS numeric), CAST(:DIN AS numeric), "
        "CAST(:TRANSF AS numeric), :CONTA, :TPAG, :PART, CAST(:CHEQUE AS numeric), :CHEXT, CAST(:CHDATA AS date), "
        ":CHBANCO, :CHAG, :CHCONTA, :CHNUM, :CHTIT, :USU, :VENDTXT, :OPER, :TURNO, :CAIXA)"));
    q.param(QStringLiteral("CLI"), v.dest->_CODIGO.toInt());
    q.param(QStringLiteral("UF"), v.dest->_UF);
    q.param(QStringLiteral("VEND"), v.dest->_codigoVendedor.toInt());
    q.param(QStringLiteral("STATUS"), TGravacaoVenda::getStatusLancamento());
    q.param(QStringLiteral("TIPO"), TGravacaoVenda::getTipoLancamento());
    // This count reaches only the header: the function writes a single Parcela row, numbered 1,
    // whatever it is.
    q.param(QStringLiteral("PARC"), TGravacaoVenda::getQtdParcelas(p, v.semFinanceiro, false));
    // Takes the discount and the surcharge back out of the total, as the header stores both as 0:
    // a total of 95.00 with a discount of 10.00 and a surcharge of 5.00 binds 100.00.
    q.param(QStringLiteral("TOTAL"), t._vTotalNF + t._vDesconto - t._vAcrescimo);
    q.param(QStringLiteral("PROD"), t._vTotalProdutos);
    // Any cash at all gives "0", even when a transfer or cheque pays the rest.
    q.param(QStringLiteral("IND"), p->dinheiro->valor > Currency() ? QStringLiteral("0") : QStringLiteral("2"));
    q.param(QStringLiteral("CD"), arranjo(cd, false));
    q.param(QStringLiteral("QTD"), arranjo(qtd, false));
    q.param(QStringLiteral("PRECO"), arranjo(preco, false));
    q.param(QStringLiteral("EST"), arranjo(estoque, false));
    q.param(QStringLiteral("BAIXA"), arranjo(baixa, false));
    q.param(QStringLiteral("CST"), arranjo(cst));
    q.param(QStringLiteral("LOTE"), arranjo(lote));
    q.param(QStringLiteral("VAL"), arranjo(validade));
    q.param(QStringLiteral("QLOTE"), arranjo(qlote, false));
    // Used as the instalment's value and as its amount already paid, so the instalment is settled
    // on the day of the sale; the receipt and its line carry the same figure.
    q.param(QStringLiteral("AVISTA"), p->valorPagoAvista());
    q.param(QStringLiteral("DIN"), p->dinheiro->valor);
    q.param(QStringLiteral("TRANSF"), tr ? tr->valor : Currency());
    // With an empty account the transfer still gets its till row, but no MovConta movement.
    q.param(QStringLiteral("CONTA"), tr ? tr->_conta : QString());
    q.param(QStringLiteral("TPAG"), tr ? tr->tPag : QString());
    q.param(QStringLiteral("PART"), tr ? tr->participante : QString());
    // The value is that of the whole cheque payment, while the bank, number and holder below come
    // from the first cheque.
    q.param(QStringLiteral("CHEQUE"), ch ? p->cheque->valor : Currency());
    // Without a cheque this says "Ch a Prazo", but the label is never stored, as the zero value
    // filters out its till row.
    q.param(QStringLiteral("CHEXT"), ch && ch->isAVista(hoje) ? QStringLiteral("Ch a Vista") : QStringLiteral("Ch a Prazo"));
    q.param(QStringLiteral("CHDATA"), ch && ch->data.isValid() ? ch->data.toString(Qt::ISODate) : QString());
    q.param(QStringLiteral("CHBANCO"), ch ? ch->numeroBanco : QString());
    q.param(QStringLiteral("CHAG"), ch ? ch->agencia : QString());
    q.param(QStringLiteral("CHCONTA"), ch ? ch->numeroConta : QString());
    q.param(QStringLiteral("CHNUM"), ch ? ch->numeroCheque : QString());
    q.param(QStringLiteral("CHTIT"), ch ? ch->nomeTitular : QString());
    // Cut to ten characters: operator 12 with the status text "CAIXA ABERTO" gives "12 CAIXA A".
    // Only the cheque row stores it.
    q.param(QStringLiteral("USU"), QString(v.codigoOperador + QLatin1Char(' ') + v.textoBarraDeStatus).left(10));
    q.param(QStringLiteral("VENDTXT"), v.dest->_codigoVendedor);
    q.param(QStringLiteral("OPER"), v.codigoOperador.toInt());
    q.param(QStringLiteral("TURNO"), v.vTurno.toInt());
    q.param(QStringLiteral("CAIXA"), v.numeroDoCaixaECF.toInt());
    // The whole sale is written here. As one statement it takes effect entirely or, on an error,
    // not at all; inside a transaction opened by the caller, the function's locks last until that
    // one ends.
    q.open();
    const QString numero = q.campo(0).asString();
    q.close();
    return numero;
}

} // namespace venda_no_servidor
