// Sales stored per second by 1, 4 and 16 tills at once (threads, each with
// its own connection) on SQLite and on PostgreSQL, through the sale store
// (TGravacaoVenda), beside a baseline that runs the store's statements for
// the same sale as bare SQL in one transaction per sale: the same statements
// in the same order, with the same columns and values, one row per statement
// (the server date; then the counter read under its lock and raised, the
// header, each item, each batch and stock, the instalment, the receipt and
// its line, each till row, the MAX + 1 bank movement and cheque under the
// numbering locks, the customer flag). The sale is the one of the load tests
// (tests/sale/CenarioGravacao.h). items_per_second is the sales per second of
// all the tills together. Every run (either side, any number of tills) starts
// from the same rows, and both sides lock MAX + 1 numbering under the same
// keys, so the two compare on equal terms. Compare the two in the same run:
// the machine's load moves both.
//
// BM_ScriptServidor (PostgreSQL) is the second anchor: the same writes as
// one server-side function per sale (bench/VendaNoServidor.h), one round
// trip and one transaction each. At the end the run prints, per engine and
// number of tills, the store's sales per second over each anchor's.
//
// BM_VendaDinheiro and BM_VendaCredito store a sale of 8,00 whose customer
// is the till's own (16 tills, 16 customers): the first paid in cash, the
// second half in cash and half with the customer's credit, settled against
// the customer's credit document inside the store. Compare the two in the
// same run.
//
// PostgreSQL runs on the server named by KELV_TEST_PG (an ADO-style string,
// see tests/fixtures/BancoDeTeste.h) in a database of its own, dropped at the
// end; without it the PostgreSQL cases are skipped.

#include "fiscal/SaldoDoLote.h"
#include "platform/Excecao.h"
#include "platform/db/Conexao.h"
#include "platform/db/Esquema.h"
#include "platform/db/Query.h"
#include "platform/db/StringConexao.h"
#include "platform/money/TextoDecimal.h"
#include "platform/ui/Mensagem.h"
#include "payment/CaixaOperacoes.h"
#include "sale/store/GravacaoVenda.h"
#include "payment/LiquidacaoCreditoCliente.h"
#include "tests/sale/CenarioGravacao.h"

#include <QCoreApplication>
#include <QDate>
#include "bench/BancoDeBench.h"
#include "bench/VendaNoServidor.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <memory>
#include <regex>

namespace {

// The database of one engine, with the scenario's customer, goods and
// numbers, built once per run.
class Base {
public:
    explicit Base(db::Motor motor) : banco_(motor, "gravacao"), string_(banco_.stringConexao()) {
        indisponivel_ = banco_.indisponivel();
        if (indisponivel_) return;
        db::Conexao c(QStringLiteral("BenchPreparo"));
        c.definirStringConexao(string_);
        c.abrir();
        db::prepararEsquema(c);
        cenario_gravacao::prepararBase(c);
        if (motor == db::Motor::PostgreSQL) c.executar(QString::fromUtf8(venda_no_servidor::SQL_FUNCAO));
        // One sale through the store: it must store before either side is timed.
        cenario_gravacao::Venda venda(c);
        TGravacaoVenda g(c, nullptr);
        if (!g.salvarNotaFiscal_Fase2(venda.v)) {
            indisponivel_ = "a venda de referência não foi gravada";
            return;
        }
    }
    // Back to the rows the scenario starts from, so that every run (baseline
    // or store, any number of tills) writes into tables of the same size.
    void reiniciar() const {
        db::Conexao c(QStringLiteral("BenchReinicio"));
        c.definirStringConexao(string_);
        c.abrir();
        QStringList tabelas = cenario_gravacao::tabelasDaVenda();
        tabelas.removeAll(QStringLiteral("Sequencial"));   // its one row holds every counter
        if (c.motor() == db::Motor::PostgreSQL) {
            c.executar(QStringLiteral("TRUNCATE ") + tabelas.join(QStringLiteral(", ")));
        } else {
            db::Transacao t(c);
            for (const QString& tabela : tabelas) c.executar(QStringLiteral("DELETE FROM ") + tabela);
            t.confirmar();
        }
        cenario_gravacao::prepararBase(c);
    }

    const char* indisponivel() const { return indisponivel_; }
    const QString& stringConexao() const { return string_; }

private:
    BancoDeBench banco_;
    const QString string_;
    const char* indisponivel_ = nullptr;
};

std::map<db::Motor, std::unique_ptr<Base>>& bases() {
    static std::map<db::Motor, std::unique_ptr<Base>> lista;
    return lista;
}

db::Motor motorDo(const benchmark::State& state) {
    return state.range(0) == 0 ? db::Motor::SQLite : db::Motor::PostgreSQL;
}

// The till's connection, opened by the thread that uses it.
std::unique_ptr<db::Conexao> abrirCaixa(const Base& base, int caixa) {
    auto c = std::make_unique<db::Conexao>(QStringLiteral("Caixa%1").arg(caixa));
    c->definirStringConexao(base.stringConexao());
    c->definirTempoLimite(10);   // the busy timeout of the till's main connection
    c->abrir();
    return c;
}

void BM_GravacaoVenda(benchmark::State& state) {
    Base* base = bases()[motorDo(state)].get();
    if (base->indisponivel()) {
        state.SkipWithError(base->indisponivel());
        return;
    }
    const int caixa = state.thread_index() + 1;
    // The other tills wait for the first at the start of the loop.
    if (state.thread_index() == 0) base->reiniciar();
    auto c = abrirCaixa(*base, caixa);
    for (auto _ : state) {
        cenario_gravacao::Venda venda(*c, caixa);
        TGravacaoVenda g(*c, nullptr);
        if (!g.salvarNotaFiscal_Fase2(venda.v)) {
            state.SkipWithError("venda não gravada");
            break;
        }
    }
    state.SetItemsProcessed(state.iterations());
}

// --- the baseline: the store's statements as bare SQL ------------------------------
//
// The statements the store runs for this sale, in its order, with its column
// lists and its values (the SQLite road of the store, which takes every step
// in a statement of its own): one single-row statement per row, no statement
// joined to another, nothing prepared ahead of the transaction.

bool positivo(Currency c) { return c > Currency(); }

// A code that converts to a non-zero integer, else NULL (as the store binds it).
QVariant codigoOuNulo(const QString& texto) {
    bool ok = false;
    const int n = texto.trimmed().toInt(&ok);
    return ok && n != 0 ? QVariant(n) : QVariant(QMetaType(QMetaType::Int));
}

void paramDataOuNulo(db::Query& q, const QString& nome, const QDate& data) {
    if (data.isValid())
        q.param(nome, data);
    else
        q.paramNulo(nome);
}

// MAX + 1 of a numbering column, under the engine's numbering lock of that
// table (the same key as the store's).
int proximoNumero(db::Query& q, const QString& tabela, const QString& coluna) {
    const QString bloqueio = q.conexao().dialeto().sqlBloqueioDeNumeracao();
    if (!bloqueio.isEmpty()) {
        q.setSQL(bloqueio);
        q.param(QStringLiteral("tabela"), tabela.toLower());
        q.open();
        q.close();
    }
    q.setSQL(QStringLiteral("Select COALESCE(Max(%1), 0) + 1 as Proximo From %2 {HOLDLOCK}").arg(coluna, tabela));
    q.open();
    const int n = q.eof() || q.campo(0).isNull() ? 1 : q.campo(0).asInteger();
    q.close();
    return n;
}

// One till row of the receipt.
struct LinhaCaixa {
    QString extenso;
    Currency valor;
    QString participante;
    QString tPag;
};

// The rows of one sale as bare SQL in one transaction.
void gravarVendaNua(db::Conexao& c, TVendaParaGravar& v) {
    const TImpostosNF& t = *v.totaisNF;
    const TPagamentoComposto* p = v.pagamento;
    const int cliente = v.dest->_CODIGO.toInt();
    const QString status = TGravacaoVenda::getStatusLancamento();
    const int operador = v.codigoOperador.toInt();
    const int turno = v.vTurno.toInt();
    const int caixa = v.numeroDoCaixaECF.toInt();
    db::Query q(c);

    // The business date from the server, before the transaction.
    q.setSQL(QStringLiteral("Select d.Data, (Select {TOP 1} COALESCE(nrPedidos + 1, 1) From Sequencial {NOLOCK} "
                            "{LIMIT 1}) as Proximo From (") +
             c.dialeto().sqlDataServidor() + QStringLiteral(") d"));
    q.open();
    const QDate hoje = converterDataServidor(q.campo(0).asString()).date();
    q.close();

    db::Transacao transacao(c);

    // The number, under the counter's write lock held to the commit.
    q.setSQL(QStringLiteral("Select COALESCE(nrPedidos + 1, 1) as Lancto, COALESCE(nrNotaD1 + 1, 1) as Painel "
                            "From Sequencial {UPDLOCK} {FOR_UPDATE}"));
    q.open();
    const QString numero = QStringLiteral("%1").arg(q.campo(0).asLargeInt(), 6, 10, QLatin1Char('0'));
    q.close();
    q.setSQL(QStringLiteral("Update Sequencial Set nrPedidos = COALESCE(nrPedidos, 0) + 1"));
    q.execSQL();

    // The header.
    q.setSQL(QStringLiteral(
        "Insert Into Lancto (dsLancamento, cdPessoa, dsStatus, cdTipo, dtMaterial, dtEmissao, Dt_Efefiva_E_S, "
        "nrParcelas, vlValor, dsUf, vlDesconto, vlAcrescimo, dsOBS, nrBaseCalculoIcms, nrValorIcms, nrBaseIcmsSub, "
        "nrIcmsSub, vlFrete, nrFrete, vlvalorProd, dsSerie, dsModelo, vlIpi_Nota, vlDesPAcessorias, vlSeguro, "
        "dsCancelado, cdComissao, vlComissao, AIDF, CDCOBRANCA, CDCONVENIO, cdTipoCartao, cdMedico, cdConvenio_H, "
        "cdPaciente, IND_PGTO, vlPIS, vlCOFINS, NRCHVACESSO, dsFlag, VL_FCP_UF_DEST, VL_ICMS_UF_DEST, VL_ICMS_UF_REM) "
        "Values (:N_NOTA, :COD_CLIENTE, :FL_STATUS, :FL_CENTRO_CUSTO, :DT_MATERIAL, :DT_EMISSAO, :DT_SAIDA, "
        ":QTD_PARCELAS, :VALOR_TOTAL, :ESTADO, :DESCONTO, :ACRESCIMO, :dsOBS, :BASE_C_ICMS, :VALOR_ICMS, "
        ":BASE_C_ICMSSUB, :ICMS_SUBSTITUTO, :VALOR_FRETE, 0, :VALOR_PRODUTOS, NULL, NULL, :VALOR_IPI, "
        ":VALOR_DESP_ACESSORIAS, :VLSEGURO, NULL, :COD_COMISSAO, :VALOR_COMISSAO, NULL, :CDCOBRANCA, :CDCONVENIO, "
        ":cdTipoCartao, :CDMEDICO, :CDCONVENIO_H, :CDPACIENTE, :IND_PGTO, :vlPIS, :vlCOFINS, NULL, '1', "
        ":VL_FCP_UF_DEST, :VL_ICMS_UF_DEST, :VL_ICMS_UF_REM)"));
    const QVariant nulo(QMetaType(QMetaType::Int));
    q.param(QStringLiteral("N_NOTA"), numero);
    q.param(QStringLiteral("COD_CLIENTE"), cliente);
    q.param(QStringLiteral("FL_STATUS"), status);
    q.param(QStringLiteral("FL_CENTRO_CUSTO"), TGravacaoVenda::getTipoLancamento());
    q.paramNulo(QStringLiteral("DT_MATERIAL"));
    q.param(QStringLiteral("DT_EMISSAO"), hoje);
    q.param(QStringLiteral("DT_SAIDA"), hoje);
    q.param(QStringLiteral("QTD_PARCELAS"), TGravacaoVenda::getQtdParcelas(p, v.semFinanceiro, false));
    // The items sell at their original prices: no implicit discount.
    q.param(QStringLiteral("VALOR_TOTAL"), t._vTotalNF + t._vDesconto - t._vAcrescimo);
    q.param(QStringLiteral("ESTADO"), v.dest->_UF);
    q.param(QStringLiteral("DESCONTO"), t._vDesconto);
    q.param(QStringLiteral("ACRESCIMO"), t._vAcrescimo);
    q.paramNulo(QStringLiteral("dsOBS"));
    q.param(QStringLiteral("BASE_C_ICMS"), t._vBcIcmsProdutos);
    q.param(QStringLiteral("VALOR_ICMS"), t._vIcmsProdutos);
    q.param(QStringLiteral("BASE_C_ICMSSUB"), t._vBcIcmsSTProdutos);
    q.param(QStringLiteral("ICMS_SUBSTITUTO"), t._vIcmsSTProdutos);
    q.param(QStringLiteral("VALOR_FRETE"), t._vFrete);
    q.param(QStringLiteral("VALOR_PRODUTOS"), t._vTotalProdutos);
    q.param(QStringLiteral("VALOR_IPI"), t._vIpiProdutos);
    q.param(QStringLiteral("VALOR_DESP_ACESSORIAS"), t._vOutrasDespAcessoria);
    q.param(QStringLiteral("VLSEGURO"), t._vSeg);
    q.param(QStringLiteral("COD_COMISSAO"), codigoOuNulo(v.dest->_codigoVendedor));
    q.param(QStringLiteral("VALOR_COMISSAO"), v.comissao);
    q.paramNulo(QStringLiteral("CDCOBRANCA"));
    q.param(QStringLiteral("CDCONVENIO"), nulo);
    q.param(QStringLiteral("cdTipoCartao"), nulo);
    q.param(QStringLiteral("CDMEDICO"), nulo);
    q.param(QStringLiteral("CDCONVENIO_H"), nulo);
    q.param(QStringLiteral("CDPACIENTE"), nulo);
    q.param(QStringLiteral("IND_PGTO"), positivo(p->dinheiro->valor) ? QStringLiteral("0") : QStringLiteral("2"));
    q.param(QStringLiteral("vlPIS"), t._vPisProdutos);
    q.param(QStringLiteral("vlCOFINS"), t._vCofinsProdutos);
    q.param(QStringLiteral("VL_FCP_UF_DEST"), t._vFCPUFDest_Opc);
    q.param(QStringLiteral("VL_ICMS_UF_DEST"), t._vICMSUFDest_Opc);
    q.param(QStringLiteral("VL_ICMS_UF_REM"), t._vICMSUFRemet_Opc);
    q.execSQL();

    // The items, one row each.
    for (const TItemNF* item : *v.listaDeItensNF) {
        q.setSQL(QStringLiteral(
            "Insert Into IteLcto (cdIteLcto, cdProduto, dsLancamento, cdPessoa, dsStatus, vlUnitario_Desc, "
            "vlUnitario, nrQtd, dsCfop, fl_Estoque, dsCancelado, nrNumeroItem, nrValorDesconto, "
            "nrBaseCalculoIcms, bcFrete, nrBaseIcmsSub, nrValorIpi, nrAliquotaIcms, nrAliquotaIpi, "
            "vlUnitario_Bruto, vlIcms_St, nrAliq_Pis, NRALIQ_COFINS, dsPis_CST, DSCOFINS_CST, VLPIS, "
            "VLCOFINS, BCPIS, BCCOFINS, Red_BC, dsCST, vlDespAcessorias, conv_qtd, vlFrete, vlSeguro, "
            "nrLote, dsValidade, id_Entrega, vlCompra, nrCustoAquisicao, nrCustoVenda) Values "
            "(:CD_ITELCTO, :CD_PRODUTO, :N_LANCAMENTO, :CD_PESSOA, :FL_STATUS, :VL_UNITDESC, :VL_UNIT, "
            ":QTD_REAL, :CFOP, :FL_ESTOQUE, NULL, :N_ITEM, :VALOR_DESCONTO, :BASE_C_ICMS, :bcFrete, "
            ":BASE_C_ICMSSUB, :VALOR_IPI, :ALIQ_ICMS, :ALIQ_IPI, :VL_UNITARIOBRUTO, :VLICMS_ST, "
            ":NRALIQ_PIS, :NRALIQ_COFINS, :DSPIS_CST, :DSCOFINS_CST, :VLPIS, :VLCOFINS, :BCPIS, :BCCOFINS, "
            ":Red_BC, :dsCST, :vlDespAcessorias, :conv_qtd, :vlFrete, :vlSeguro, :nrLote, :dsValidade, "
            ":id_Entrega, :vlCompra, :nrCustoAquisicao, :nrCustoVenda)"));
        q.param(QStringLiteral("CD_ITELCTO"), item->_numeroItem);
        q.param(QStringLiteral("CD_PRODUTO"), item->_codigo.toInt());
        q.param(QStringLiteral("N_LANCAMENTO"), numero);
        q.param(QStringLiteral("CD_PESSOA"), cliente);
        q.param(QStringLiteral("FL_STATUS"), status);
        q.param(QStringLiteral("VL_UNITDESC"), item->_precoUnitario);
        q.param(QStringLiteral("VL_UNIT"), item->_precoUnitario);
        q.param(QStringLiteral("QTD_REAL"), item->_quantidade);
        // The line's CFOP, as the store writes it.
        if (item->_CFOP.trimmed().isEmpty())
            q.paramNulo(QStringLiteral("CFOP"));
        else
            q.param(QStringLiteral("CFOP"), item->_CFOP.trimmed());
        q.param(QStringLiteral("FL_ESTOQUE"), item->_alterarEstoque ? 1 : 0);
        q.param(QStringLiteral("N_ITEM"), item->_numeroItem);
        q.param(QStringLiteral("VALOR_DESCONTO"), t._pDesconto);
        q.param(QStringLiteral("BASE_C_ICMS"), item->_vBC_ICMS);
        q.param(QStringLiteral("bcFrete"), item->_vBC_ICMS_Frete);
        q.param(QStringLiteral("BASE_C_ICMSSUB"), item->_vBC_ST);
        q.param(QStringLiteral("VALOR_IPI"), item->_vIPI);
        q.param(QStringLiteral("ALIQ_ICMS"), item->_pAliquota_ICMS);
        q.param(QStringLiteral("ALIQ_IPI"), item->_pIPI);
        q.param(QStringLiteral("VL_UNITARIOBRUTO"), item->_precoOriginal > Currency() ? item->_precoOriginal : item->_PrecoReal);
        q.param(QStringLiteral("VLICMS_ST"), item->_vICMS_ST);
        q.param(QStringLiteral("NRALIQ_PIS"), item->_pPIS);
        q.param(QStringLiteral("NRALIQ_COFINS"), item->_pCOFINS);
        q.param(QStringLiteral("DSPIS_CST"), item->_CST_PIS);
        q.param(QStringLiteral("DSCOFINS_CST"), item->_CST_COFINS);
        q.param(QStringLiteral("VLPIS"), item->_vPIS);
        q.param(QStringLiteral("VLCOFINS"), item->_vCOFINS);
        q.param(QStringLiteral("BCPIS"), item->_vBC_PIS);
        q.param(QStringLiteral("BCCOFINS"), item->_vBC_COFINS);
        q.param(QStringLiteral("Red_BC"), item->_pRedBC_ICMS);
        q.param(QStringLiteral("dsCST"), item->_CST_ICMS);
        q.param(QStringLiteral("vlDespAcessorias"), item->_vBC_ICMS_Outro);
        q.param(QStringLiteral("conv_qtd"), 1.0);
        q.param(QStringLiteral("vlFrete"), item->_vBC_ICMS_Frete);
        q.param(QStringLiteral("vlSeguro"), item->_vBC_ICMS_Seg);
        if (item->_listaDeLoteValidade.isEmpty()) {
            q.paramNulo(QStringLiteral("nrLote"));
            q.paramNulo(QStringLiteral("dsValidade"));
        } else {
            const TLoteValidade* lote = item->_listaDeLoteValidade.Items(0);
            q.param(QStringLiteral("nrLote"), lote->_nLote);
            if (lote->_dVal.isValid())
                q.param(QStringLiteral("dsValidade"), lote->_dVal.date());
            else
                q.paramNulo(QStringLiteral("dsValidade"));
        }
        q.paramNulo(QStringLiteral("id_Entrega"));   // no delivery place in this sale
        q.param(QStringLiteral("vlCompra"), item->_vlCompra);
        q.param(QStringLiteral("nrCustoAquisicao"), item->_nrCustoAquisicao);
        // No fixed cost in this sale: the selling cost is the acquisition cost.
        q.param(QStringLiteral("nrCustoVenda"), decimal::totalDaLinha(item->_quantidade, item->_nrCustoAquisicao));
        q.execSQL();
    }

    // Each good's batches, then its stock (the sale's CFOP is an exit).
    for (const TItemNF* item : *v.listaDeItensNF) {
        if (!item->_isProduto || !item->_alterarEstoque) continue;
        for (const TLoteValidade* lote : item->_listaDeLoteValidade) {
            q.setSQL(saldo_lote::sqlTirar(QStringLiteral("QTD"), QStringLiteral("LOTE"), QStringLiteral("CD")));
            q.param(QStringLiteral("QTD"), lote->_qLote);
            q.param(QStringLiteral("LOTE"), lote->_nLote);
            q.param(QStringLiteral("CD"), item->_codigo.toInt());
            q.execSQL();
        }
        q.setSQL(QStringLiteral("Update Produto Set nrQtdReal = ROUND(CAST(nrQtdReal - :QTDREAL AS NUMERIC(18,6)), 3), "
                                "dsAtivo = 'S' Where cdProduto = :COD_PRODUTO"));
        q.param(QStringLiteral("QTDREAL"), item->_quantidade);
        q.param(QStringLiteral("COD_PRODUTO"), item->_codigo.toInt());
        q.execSQL();
    }

    // The instalment paid on the spot.
    const Currency aVista = p->valorPagoAvista();
    const QString documento = TGravacaoVenda::documentoParcela(numero, 1, 1);
    q.setSQL(QStringLiteral(
        "Insert Into Parcela (dsLancamento, cdPessoa, dsStatus, nrParcelas, dsDocumento, vlValor, dtVencimento, "
        "vlAmortizado, dtPagamento, vlAcrescimo, vlDesconto, dsObservacao) Values (:N_LANCAMENTO, :CD_PESSOA, "
        ":FL_STATUS, :N_PARCELA, :N_DOCUMENTO, :VALOR, :DT_VENCIMENTO, :VL_AMORTIZADO, :DT_PAGAMENTO, "
        ":VL_ACRESCIMO, :VL_DESCONTO, :DSOBSERVACAO)"));
    q.param(QStringLiteral("N_LANCAMENTO"), numero);
    q.param(QStringLiteral("CD_PESSOA"), cliente);
    q.param(QStringLiteral("FL_STATUS"), status);
    q.param(QStringLiteral("N_PARCELA"), 1);
    q.param(QStringLiteral("N_DOCUMENTO"), documento);
    q.param(QStringLiteral("VALOR"), aVista);
    q.param(QStringLiteral("DT_VENCIMENTO"), hoje);
    q.param(QStringLiteral("VL_AMORTIZADO"), aVista);
    q.param(QStringLiteral("DT_PAGAMENTO"), hoje);
    q.param(QStringLiteral("VL_ACRESCIMO"), Currency());
    q.param(QStringLiteral("VL_DESCONTO"), Currency());
    q.paramNulo(QStringLiteral("DSOBSERVACAO"));
    q.execSQL();

    // The receipt (its number is the identity of its row) and its line.
    q.setSQL(c.motor() == db::Motor::SQLServer
                 ? QStringLiteral("Insert Into Recibo (cdPessoa, dtEmissao, cdPessoa_1, vlValor) OUTPUT INSERTED.idRecibo "
                                  "Values (:COD_PESSOA, :DT_EMISSAO, :CD_VENDEDOR, :VALOR)")
                 : QStringLiteral("Insert Into Recibo (cdPessoa, dtEmissao, cdPessoa_1, vlValor) Values (:COD_PESSOA, "
                                  ":DT_EMISSAO, :CD_VENDEDOR, :VALOR) RETURNING idRecibo"));
    q.param(QStringLiteral("COD_PESSOA"), cliente);
    q.param(QStringLiteral("DT_EMISSAO"), hoje);
    q.param(QStringLiteral("CD_VENDEDOR"), codigoOuNulo(v.dest->_codigoVendedor));
    q.param(QStringLiteral("VALOR"), aVista);
    q.open();
    const int recibo = q.campo(0).asInteger();
    q.close();
    q.setSQL(QStringLiteral("Insert Into IteRecibo (nrRecibo, dsLancamento, dsDocumento, vlpagamento) VALUES "
                            "(:N_RECIBO, :N_LANCAMENTO, :N_DOCUMENTO, :VALOR)"));
    q.param(QStringLiteral("N_RECIBO"), recibo);
    q.param(QStringLiteral("N_LANCAMENTO"), numero);
    q.param(QStringLiteral("N_DOCUMENTO"), documento);
    q.param(QStringLiteral("VALOR"), aVista);
    q.execSQL();

    // The till rows of the receipt: cash, each transfer, each cheque.
    QList<LinhaCaixa> linhas;
    if (positivo(p->dinheiro->valor)) linhas << LinhaCaixa{QStringLiteral("Dinheiro"), p->dinheiro->valor, {}, {}};
    if (positivo(p->transferencia->valor))
        for (const TTransferencia* tr : p->transferencia->listaTransferencias)
            linhas << LinhaCaixa{QStringLiteral("Depóst Bancário"), tr->valor, tr->participante, tr->tPag};
    if (positivo(p->cheque->valor))
        for (const TCheque* ch : p->cheque->cheques)
            linhas << LinhaCaixa{ch->isAVista(hoje) ? QStringLiteral("Ch a Vista") : QStringLiteral("Ch a Prazo"),
                                 ch->valor, {}, {}};
    for (const LinhaCaixa& l : linhas) {
        q.setSQL(QStringLiteral(
            "Insert Into Caixa (dsLancamento, cdPessoa, dtEfetiva, dsStatus, cdPessoa_1, dtData, nrRecibo, vlValor, "
            "dsDeb_Cred, dsExtenso, dsCaixa, cdTurno, cd_Caixa, dsFlag, dstPag, cdParticipante) Values "
            "(:N_LANCAMENTO, :CD_PESSOA, {GETDATE}, :FL_STATUS, :OPERADOR, :DT_DATA, :N_RECIBO, :VALOR, :DEB_CRED, "
            ":EXTENSO, :CAIXA, :TURNO, :CD_CAIXA, 'F', :TPAG, :PARTICIPANTE)"));
        q.param(QStringLiteral("N_LANCAMENTO"), numero);
        q.param(QStringLiteral("CD_PESSOA"), cliente);
        q.param(QStringLiteral("FL_STATUS"), status);
        q.param(QStringLiteral("OPERADOR"), operador);
        q.param(QStringLiteral("DT_DATA"), hoje);
        q.param(QStringLiteral("N_RECIBO"), recibo);
        q.param(QStringLiteral("VALOR"), l.valor);
        q.param(QStringLiteral("DEB_CRED"), QStringLiteral("C"));
        q.param(QStringLiteral("EXTENSO"), l.extenso);
        q.param(QStringLiteral("CAIXA"), QStringLiteral("Venda de Produtos"));
        q.param(QStringLiteral("TURNO"), turno);
        q.param(QStringLiteral("CD_CAIXA"), caixa);
        if (l.tPag.isEmpty())
            q.paramNulo(QStringLiteral("TPAG"));
        else
            q.param(QStringLiteral("TPAG"), l.tPag);
        if (l.participante.isEmpty())
            q.paramNulo(QStringLiteral("PARTICIPANTE"));
        else
            q.param(QStringLiteral("PARTICIPANTE"), l.participante);
        q.execSQL();
    }

    // The bank movement of each transfer to an account, numbered MAX + 1.
    for (const TTransferencia* tr : p->transferencia->listaTransferencias) {
        if (tr->_conta.isEmpty()) continue;
        const int movimento = proximoNumero(q, QStringLiteral("MovConta"), QStringLiteral("cdlancto"));
        q.setSQL(QStringLiteral("Insert Into MovConta (cdlancto, nrConta, dtdata, dstipo, vlValor, dsCheque, "
                                "dsHistorico, nrRecibo) Values (:PROXIMO_MAX_MAIS_UM, :NRCONTA, :DTDATA, :DSTIPO, "
                                ":VALOR, :CHEQUE, :HIST, :RECIBO)"));
        q.param(QStringLiteral("PROXIMO_MAX_MAIS_UM"), movimento);
        q.param(QStringLiteral("NRCONTA"), tr->_conta);
        q.param(QStringLiteral("DTDATA"), hoje);
        q.param(QStringLiteral("DSTIPO"), QStringLiteral("C"));
        q.param(QStringLiteral("VALOR"), tr->valor);
        q.param(QStringLiteral("CHEQUE"), numero);
        q.param(QStringLiteral("HIST"), QStringLiteral("Transferencia/PIX no ato da venda"));
        q.param(QStringLiteral("RECIBO"), recibo);
        q.execSQL();
    }

    // Each cheque, numbered MAX + 1.
    const QString usuario = QString(v.codigoOperador + QLatin1Char(' ') + v.textoBarraDeStatus).left(10);
    for (const TCheque* ch : p->cheque->cheques) {
        if (!positivo(p->cheque->valor)) break;   // the store writes cheque rows only for a paid cheque
        const int cheque = proximoNumero(q, QStringLiteral("Cheque"), QStringLiteral("nrCodigo"));
        q.setSQL(QStringLiteral(
            "Insert Into Cheque (nrCodigo, DtCompensacao, vlCheque, dtcadastro, dsstatus, dsDeb_Cred, dsCheque, "
            "nrConta, dsMemo, dtBompara, cdBanco, cdPessoa, dscomp, dsAgencia, CpfCnpj, dtAlteracao, dsUsuario, "
            "dsVendedor, dsCorrentista, dsNota, dsTel, dsSitCheque) Values (:PROXIMO_MAX_MAIS_UM, :DTCOMPENSACAO, "
            ":VALOR, :DTCADASTRO, 'A', 'C', :CHEQUE, :CONTA, :MEMO, :BOMPARA, :BANCO, :CDPESSOA, :COMP, :AGENCIA, "
            ":CPFCNPJ, :DTALTERACAO, :USUARIO, :VENDEDOR, :CORRENTISTA, :NOTA, :TEL, NULL)"));
        q.param(QStringLiteral("PROXIMO_MAX_MAIS_UM"), cheque);
        paramDataOuNulo(q, QStringLiteral("DTCOMPENSACAO"), ch->data);
        q.param(QStringLiteral("VALOR"), ch->valor);
        q.param(QStringLiteral("DTCADASTRO"), hoje);
        q.param(QStringLiteral("CHEQUE"), ch->numeroCheque);
        q.param(QStringLiteral("CONTA"), ch->numeroConta);
        q.param(QStringLiteral("MEMO"), ch->observacao);
        paramDataOuNulo(q, QStringLiteral("BOMPARA"), ch->data);
        q.param(QStringLiteral("BANCO"), ch->numeroBanco);
        q.param(QStringLiteral("CDPESSOA"), cliente);
        q.param(QStringLiteral("COMP"), ch->compensacao);
        q.param(QStringLiteral("AGENCIA"), ch->agencia);
        q.param(QStringLiteral("CPFCNPJ"), ch->CnpjTitular);
        q.param(QStringLiteral("DTALTERACAO"), hoje);
        q.param(QStringLiteral("USUARIO"), usuario);
        q.param(QStringLiteral("VENDEDOR"), v.dest->_codigoVendedor);
        q.param(QStringLiteral("CORRENTISTA"), ch->nomeTitular);
        q.param(QStringLiteral("NOTA"), numero);
        q.param(QStringLiteral("TEL"), ch->foneTitular);
        q.execSQL();
    }

    // The customer is active.
    q.setSQL(QStringLiteral("Update Pessoa Set dsAtivo = 'S' Where cdPessoa = :CD_CLIENTE and dsAtivo <> 'S'"));
    q.param(QStringLiteral("CD_CLIENTE"), cliente);
    q.execSQL();

    transacao.confirmar();
}

// Each till stores sales of the scenario through `gravar(conexao, venda)`
// until the run ends; a failure stops the till with its message.
template <class F>
void caixasGravam(benchmark::State& state, db::Motor motor, F&& gravar) {
    Base* base = bases()[motor].get();
    if (base->indisponivel()) {
        state.SkipWithError(base->indisponivel());
        return;
    }
    const int caixa = state.thread_index() + 1;
    if (state.thread_index() == 0) base->reiniciar();
    auto c = abrirCaixa(*base, caixa);
    for (auto _ : state) {
        cenario_gravacao::Venda venda(*c, caixa);
        try {
            gravar(*c, venda.v);
        } catch (const std::exception& e) {
            const std::string motivo = mensagemDe(e).toStdString();
            state.SkipWithError(motivo.c_str());
            break;
        }
    }
    state.SetItemsProcessed(state.iterations());
}

void BM_BaseNua(benchmark::State& state) { caixasGravam(state, motorDo(state), gravarVendaNua); }

// --- the server-side anchor (PostgreSQL) --------------------------------------------

void BM_ScriptServidor(benchmark::State& state) {
    std::unique_ptr<db::Query> q;
    caixasGravam(state, db::Motor::PostgreSQL, [&q](db::Conexao& c, TVendaParaGravar& v) {
        if (!q) q = std::make_unique<db::Query>(c);
        venda_no_servidor::gravar(*q, v);
    });
}

// --- pgbench's script of the same sale (PostgreSQL, one till) ---------------------
//
// bench/store_sale.sql run by pgbench with one client for a few seconds on
// the bench's database, from the same rows as the store's run: the sales per
// second of a bare C client sending the same writes a statement at a time.

QString programaPgbench() {
    const QString noCaminho = QStandardPaths::findExecutable(QStringLiteral("pgbench"));
    if (!noCaminho.isEmpty()) return noCaminho;
    QStringList versoes = QDir(QStringLiteral("/usr/lib/postgresql")).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    std::sort(versoes.begin(), versoes.end(), [](const QString& a, const QString& b) { return a.toInt() < b.toInt(); });
    for (auto it = versoes.crbegin(); it != versoes.crend(); ++it) {
        const QString caminho = QStringLiteral("/usr/lib/postgresql/%1/bin/pgbench").arg(*it);
        if (QFileInfo::exists(caminho)) return caminho;
    }
    return {};
}

void BM_Pgbench(benchmark::State& state) {
    Base* base = bases()[db::Motor::PostgreSQL].get();
    if (base->indisponivel()) {
        state.SkipWithError(base->indisponivel());
        return;
    }
    const QString pgbench = programaPgbench();
    if (pgbench.isEmpty()) {
        state.SkipWithError("pgbench não encontrado");
        return;
    }
    base->reiniciar();
    const db::StringConexao s = db::StringConexao::ler(base->stringConexao());
    const int segundos = qEnvironmentVariableIntValue("KELV_BENCH_PGBENCH_S") > 0
                             ? qEnvironmentVariableIntValue("KELV_BENCH_PGBENCH_S")
                             : 3;
    double tps = 0;
    for (auto _ : state) {
        QProcess p;
        QProcessEnvironment ambiente = QProcessEnvironment::systemEnvironment();
        if (!s.senha.isEmpty()) ambiente.insert(QStringLiteral("PGPASSWORD"), s.senha);
        p.setProcessEnvironment(ambiente);
        p.start(pgbench, {QStringLiteral("-n"), QStringLiteral("-M"), QStringLiteral("prepared"), QStringLiteral("-c"),
                          QStringLiteral("1"), QStringLiteral("-j"), QStringLiteral("1"), QStringLiteral("-T"),
                          QString::number(segundos), QStringLiteral("-f"), QStringLiteral(KELV_STORE_SALE_SQL),
                          QStringLiteral("-h"), s.servidor, QStringLiteral("-p"),
                          QString::number(s.porta > 0 ? s.porta : 5432), QStringLiteral("-U"), s.usuario, s.banco});
        if (!p.waitForFinished((segundos + 30) * 1000) || p.exitCode() != 0) {
            const std::string erro = QString::fromLocal8Bit(p.readAllStandardError()).left(300).toStdString();
            state.SkipWithError(erro.empty() ? "pgbench falhou" : erro.c_str());
            return;
        }
        static const QRegularExpression taxa(QStringLiteral("tps = ([0-9.]+)"));
        const QRegularExpressionMatch m = taxa.match(QString::fromLocal8Bit(p.readAllStandardOutput()));
        if (m.hasMatch()) tps = m.captured(1).toDouble();
    }
    state.counters["vendas_s"] = tps;
}

// --- the ratios at the end of the run ----------------------------------------------

// The console's report, keeping each run's sales per second to print the
// store's over its anchors' when the run ends.
class RelatorioComRazoes : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        ConsoleReporter::ReportRuns(runs);
        static const std::regex nome(R"(^(BM_\w+)/pg:(\d)/.*threads:(\d+)(_median)?$)");
        for (const Run& r : runs) {
            std::smatch m;
            const std::string n = r.benchmark_name();
            // With repetitions, the median of each is kept (reported after them).
            const bool mediana = r.run_type == Run::RT_Aggregate && r.aggregate_name == "median";
            if (r.error_occurred || (r.run_type != Run::RT_Iteration && !mediana) ||
                !std::regex_match(n, m, nome))
                continue;
            auto it = r.counters.find("vendas_s");
            if (it == r.counters.end()) it = r.counters.find("items_per_second");
            if (it != r.counters.end()) vendas_[m[1].str() + "/" + m[2].str() + "/" + m[3].str()] = it->second.value;
        }
    }
    void Finalize() override {
        ConsoleReporter::Finalize();
        std::printf("\nVendas por segundo, gravação sobre as âncoras (mesma execução):\n");
        std::printf("%-11s %6s %12s %12s %12s %10s %10s\n", "motor", "caixas", "gravacao/s", "nua/s", "servidor/s",
                    "x_nua", "x_servidor");
        for (int pg : {0, 1})
            for (int caixas : {1, 4, 16}) {
                const std::string chave = "/" + std::to_string(pg) + "/" + std::to_string(caixas);
                const double g = valor("BM_GravacaoVenda" + chave), n = valor("BM_BaseNua" + chave),
                             s = valor("BM_ScriptServidor" + chave);
                if (g <= 0) continue;
                std::printf("%-11s %6d %12.1f %12.1f %12.1f %10.2f %10.2f\n", pg ? "PostgreSQL" : "SQLite", caixas, g,
                            n, s, n > 0 ? g / n : 0.0, s > 0 ? g / s : 0.0);
            }
        // The goals: 16 tills at 0.9x the server-side function or better; one
        // till's time a sale within pgbench's for the same writes.
        const double g16 = valor("BM_GravacaoVenda/1/16"), s16 = valor("BM_ScriptServidor/1/16");
        if (g16 > 0 && s16 > 0)
            std::printf("\n16 caixas, gravação sobre a função no servidor: %.2fx (meta >= 0.90x)\n", g16 / s16);
        const double g1 = valor("BM_GravacaoVenda/1/1"), b1 = valor("BM_Pgbench/1/1");
        if (g1 > 0 && b1 > 0)
            std::printf("1 caixa, tempo por venda sobre o do pgbench (store_sale.sql, %.1f vendas/s): %.2fx "
                        "(meta <= 1.00x)\n",
                        b1, b1 / g1);
    }

private:
    double valor(const std::string& chave) const {
        auto it = vendas_.find(chave);
        return it == vendas_.end() ? 0 : it->second;
    }
    std::map<std::string, double> vendas_;
};

// --- sales of the till's own customer: in cash, and half with customer credit ---------

int clienteDoCaixa(int caixa) { return 100 + caixa; }

// The customers of the tills, each with a credit document that outlasts any run.
void prepararClientes(const Base& base, int caixas) {
    db::Conexao c(QStringLiteral("BenchClientes"));
    c.definirStringConexao(base.stringConexao());
    c.abrir();
    db::Transacao t(c);
    db::Query q(c);
    for (int k = 1; k <= caixas; ++k) {
        const int cliente = clienteDoCaixa(k);
        const QString lancamento = QStringLiteral("CR%1").arg(cliente);
        q.setSQL(QStringLiteral("delete from Pessoa where cdPessoa = :P"));
        q.param(QStringLiteral("P"), cliente);
        q.execSQL();
        q.setSQL(QStringLiteral("insert into Pessoa (cdPessoa, nmPessoa, dsAtivo) values (:P, 'CLIENTE', 'S')"));
        q.param(QStringLiteral("P"), cliente);
        q.execSQL();
        q.setSQL(QStringLiteral("insert into Lancto (dsLancamento, cdPessoa, dsStatus) values (:L, :P, 'Y')"));
        q.param(QStringLiteral("L"), lancamento).param(QStringLiteral("P"), cliente);
        q.execSQL();
        q.setSQL(QStringLiteral("insert into Parcela (dsLancamento, cdPessoa, dsStatus, dsDocumento, vlValor, "
                                "dtVencimento, vlAmortizado, vlAcrescimo, vlDesconto) values (:L, :P, 'Y', :D, "
                                "10000000, :V, 0, 0, 0)"));
        q.param(QStringLiteral("L"), lancamento).param(QStringLiteral("P"), cliente);
        q.param(QStringLiteral("D"), lancamento + QStringLiteral("-1/1")).param(QStringLiteral("V"), QDate(2030, 1, 1));
        q.execSQL();
    }
    t.confirmar();
}

// The scenario's items, the till's customer, paid 8,00 in cash or 4,00 in
// cash and 4,00 with customer credit.
struct VendaDoCliente : cenario_gravacao::VendaEmBranco {
    VendaDoCliente(db::Conexao& c, int caixa, bool comCredito) : VendaEmBranco(c, caixa) {
        item(QStringLiteral("201"), 1, 4);
        item(QStringLiteral("202"), 2, 1.5);
        item(QStringLiteral("900"), 1, 1, false);
        dest._CODIGO = QString::number(clienteDoCaixa(caixa));
        pagamento.valor = totais._vTotalNF;
        const Currency metade = Currency::deDouble(4);
        if (comCredito) {
            pagamento.addPagamentoEmCredito(metade);
            pagamento.addPagamentoEmDinheiro(metade, metade);
        } else {
            pagamento.addPagamentoEmDinheiro(totais._vTotalNF, totais._vTotalNF);
        }
        TDadosLiquidacaoCredito dados;
        dados.cdPessoa = clienteDoCaixa(caixa);
        dados.vendedor = 7;
        dados.modo = QStringLiteral("S");
        liquidacao = std::make_unique<TLiquidacaoCreditoCliente>(dados);
        v.vBaixaAutomatica_Credito = QStringLiteral("S");
        v.liquidacaoCredito = liquidacao.get();
    }
    std::unique_ptr<TLiquidacaoCreditoCliente> liquidacao;
};

void gravarVendasDoCliente(benchmark::State& state, bool comCredito) {
    Base* base = bases()[motorDo(state)].get();
    if (base->indisponivel()) {
        state.SkipWithError(base->indisponivel());
        return;
    }
    const int caixa = state.thread_index() + 1;
    if (state.thread_index() == 0) {
        base->reiniciar();
        prepararClientes(*base, state.threads());
    }
    auto c = abrirCaixa(*base, caixa);
    for (auto _ : state) {
        VendaDoCliente venda(*c, caixa, comCredito);
        TGravacaoVenda g(*c, nullptr);
        if (!g.salvarNotaFiscal_Fase2(venda.v)) {
            state.SkipWithError("venda não gravada");
            break;
        }
    }
    state.SetItemsProcessed(state.iterations());
}

void BM_VendaDinheiro(benchmark::State& state) { gravarVendasDoCliente(state, false); }
void BM_VendaCredito(benchmark::State& state) { gravarVendasDoCliente(state, true); }

} // namespace

// The store and its anchors for the same engine and number of tills run one
// right after the other, so that the ratios printed at the end compare runs
// under the same load.
static void registrarGravacaoEAncoras() {
    for (int pg : {0, 1})
        for (int caixas : {1, 4, 16}) {
            const auto registrar = [&](const char* nome, void (*f)(benchmark::State&)) {
                benchmark::RegisterBenchmark(nome, f)
                    ->ArgName("pg")
                    ->Arg(pg)
                    ->Threads(caixas)
                    ->UseRealTime()
                    ->Unit(benchmark::kMillisecond);
            };
            registrar("BM_BaseNua", BM_BaseNua);
            registrar("BM_GravacaoVenda", BM_GravacaoVenda);
            if (pg == 1) registrar("BM_ScriptServidor", BM_ScriptServidor);
            if (pg == 1 && caixas == 1)
                benchmark::RegisterBenchmark("BM_Pgbench", BM_Pgbench)
                    ->ArgName("pg")
                    ->Arg(pg)
                    ->Threads(1)
                    ->Iterations(1)
                    ->UseRealTime()
                    ->Unit(benchmark::kMillisecond);
        }
}

BENCHMARK(BM_VendaDinheiro)->ArgName("pg")->Arg(0)->Arg(1)->Threads(1)->Threads(16)->UseRealTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_VendaCredito)->ArgName("pg")->Arg(0)->Arg(1)->Threads(1)->Threads(16)->UseRealTime()
    ->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    // A failed store writes its box to the error output instead of a window.
    ui::usarSaidaDeTexto(true);
    registrarGravacaoEAncoras();
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    for (db::Motor m : {db::Motor::SQLite, db::Motor::PostgreSQL}) bases()[m] = std::make_unique<Base>(m);
    RelatorioComRazoes relatorio;
    benchmark::RunSpecifiedBenchmarks(&relatorio);
    benchmark::Shutdown();
    bases().clear();
    return 0;
}
