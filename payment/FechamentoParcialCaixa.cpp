/*
 * Adds up the figures of one operator's shift from Caixa and marks that shift closed in AbreCupom.
 * The reading side runs one query for openings, supplies and withdrawals, then a second statement
 * twice, once for sales and once for receipts, and adds each group to a TSomasFechamento. The
 * closing side has two entries that share escreverTurnoFechado and differ in how the transaction
 * is opened, confirmed and tied to an operation key. Reading and closing do not call each other,
 * so the caller decides their order.
 */
#include "payment/FechamentoParcialCaixa.h"
#include "core/HistoricosCaixa.h"

#include "platform/Excecao.h"
#include "platform/db/Conexao.h"
#include "platform/db/Query.h"
#include "payment/CaixaOperacoes.h"
#include "core/EscritaEmDuvida.h"
#include "platform/db/OperacaoUnica.h"

namespace {

// Binds the four keys that both sum statements share. The date goes in as a QDate, not as the
// dd/mm/yyyy text. :DSCAIXA is bound apart in somarPorMeio, because the cash operations statement
// has no such parameter.
void parametrosDoTurno(db::Query& q, const TTurnoFechamento& t) {
    q.param(QStringLiteral("DATA"), converterDataServidor(t.dataServidor).date());
    q.param(QStringLiteral("TURNO"), t.turno);
    q.param(QStringLiteral("CAIXA"), t.caixa);
    q.param(QStringLiteral("OPERADOR"), t.operador);
}

// The sum of sales or receipts of each payment text into the figures given.
bool somarPorMeio(db::Query& q, const TTurnoFechamento& t, const QString& dsCaixa, Currency* dinheiro,
                  Currency* chequeVista, Currency* chequePrazo, Currency* cartao, Currency* prazo, Currency* credito,
                  Currency* deposito) {
    q.setSQL(sqlSomasPorMeio());
    parametrosDoTurno(q, t);
    q.param(QStringLiteral("DSCAIXA"), dsCaixa);
    q.open();
    bool algum = false;
    for (; !q.eof(); q.next()) {
        // Set before the payment text is classified, so a group that ends as Outro still counts as
        // found, though its value enters no figure.
        algum = true;
        const Currency valor = q.campo(QStringLiteral("Valor")).asCurrency();
        Currency* alvo = nullptr;
        switch (meioDaLinhaCaixa(q.campo(QStringLiteral("dsExtenso")).asString())) {
        case MeioCaixa::Dinheiro: alvo = dinheiro; break;
        case MeioCaixa::ChequeVista: alvo = chequeVista; break;
        case MeioCaixa::ChequePrazo: alvo = chequePrazo; break;
        case MeioCaixa::Cartao: alvo = cartao; break;
        case MeioCaixa::Prazo: alvo = prazo; break;
        case MeioCaixa::Credito: alvo = credito; break;
        case MeioCaixa::Deposito: alvo = deposito; break;
        case MeioCaixa::Outro: break;
        }
        // Added, not assigned, because several texts may mean the same tender: cash groups of
        // 10,00 and 5,00 give 15,00.
        if (alvo) *alvo += valor;
    }
    q.close();
    return algum;
}

}  // namespace

// Grouping by dsDeb_Cred as well can split one operation and payment text into two rows;
// lerSomasFechamento adds them together again.
QString sqlSomasOperacoesCaixa() {
    return QStringLiteral("Select dsCaixa, dsDeb_Cred, dsExtenso, Sum(vlValor) as Valor From Caixa {NOLOCK} "
                          "Where dtData = :DATA and cdTurno = :TURNO and cd_caixa = :CAIXA and cdPessoa_1 = :OPERADOR "
                          "Group By dsCaixa, dsDeb_Cred, dsExtenso Order By dsCaixa");
}

// The "not (...)" part can only drop rows of the sale kind, so it changes nothing when :DSCAIXA
// asks for receipts. The launch is tested with "exists" rather than a join, since a join would
// repeat a Caixa row for each matching Lancto row and inflate the sum.
QString sqlSomasPorMeio() {
    return QStringLiteral("Select dsExtenso, Sum(vlValor) as Valor From Caixa {NOLOCK} "
                          "Where dtData = :DATA and ") + caixaCreditoSql(QStringLiteral("dsDeb_Cred")) +
           QStringLiteral(" and ") + caixaDoTipoSql(QStringLiteral("dsCaixa"), QStringLiteral(":DSCAIXA")) +
           QStringLiteral(" and cd_caixa = :CAIXA and cdTurno = :TURNO and cdPessoa_1 = :OPERADOR and not (") +
           caixaDoTipoSql(QStringLiteral("dsCaixa"), caixaTipoSql(caixaVendaDeProdutos())) +
           QStringLiteral(" and exists (Select 1 From Lancto L {NOLOCK} Where L.cdPessoa = Caixa.cdPessoa and "
                          "L.dsStatus = Caixa.dsStatus and L.dsLancamento = Caixa.dsLancamento and ") +
           marcaLigadaSql(QStringLiteral("L.dsCancelado")) +
           QStringLiteral(")) Group By dsExtenso Order By dsExtenso");
}

TSomasFechamento lerSomasFechamento(db::Conexao& conexao, const TTurnoFechamento& t) {
    TSomasFechamento s;
    db::Query q(conexao);
    q.setSQL(sqlSomasOperacoesCaixa());
    parametrosDoTurno(q, t);
    q.open();
    for (; !q.eof(); q.next()) {
        const QString caixa = q.campo(QStringLiteral("dsCaixa")).asString();
        const QString extenso = codigoParaComparar(q.campo(QStringLiteral("dsExtenso")).asString());
        const Currency valor = q.campo(QStringLiteral("Valor")).asCurrency();
        // The query brings the shift's other kinds of row too. They match none of these names and
        // are passed over; sales and receipts come from the second statement.
        if (mesmoCodigo(caixa, QStringLiteral("Abertura"))) s.abertura += valor;
        else if (mesmoCodigo(caixa, QStringLiteral("Suprimento"))) s.suprimento += valor;
        else if (mesmoCodigo(caixa, QStringLiteral("Sangria"))) {
            // The prefixes are upper case and startsWith is case-sensitive, so this depends on
            // extenso having gone through codigoParaComparar. A withdrawal with another text
            // enters neither figure.
            if (extenso.startsWith(QLatin1String("DIN"))) s.sangriaDinheiro += valor;
            else if (extenso.startsWith(QLatin1String("CH"))) s.sangriaCheque += valor;
        }
    }
    q.close();
    // The seven targets have the same type, so two swapped ones would compile and put money under
    // the wrong figure. Keep them in the order of somarPorMeio's parameters.
    somarPorMeio(q, t, caixaVendaDeProdutos(), &s.vendaDinheiro, &s.vendaChequeVista,
                 &s.vendaChequePrazo, &s.vendaCartao, &s.vendaPrazo, &s.vendaCredito, &s.vendaDeposito);
    // A receipt in "Vend Prazo" does not exist; "Dupl Banco" is not counted.
    Currency ignorado;
    s.temBaixa = somarPorMeio(q, t, caixaRecebimentoDeContas(), &s.baixaDinheiro, &s.baixaChequeVista,
                              &s.baixaChequePrazo, &s.baixaCartao, &ignorado, &s.baixaCredito, &s.baixaDeposito);
    return s;
}

// The shift's row closed, inside the caller's transaction. The shift's day
// is bound as a day, as the opening wrote it and the sums read it: its
// first moment on the computer's clock is 01:00 on a day whose midnight the
// time zone skipped, and would match no row.
static void escreverTurnoFechado(db::Conexao& conexao, const TTurnoFechamento& t, const QDate& data) {
    {
        db::Query q(conexao);
        q.setSQL(QStringLiteral("Update AbreCupom Set dsStatus = 'F' "
                                "Where cd_caixa = :CAIXA and cdTurno = :TURNO and cdPessoa = :OPERADOR and dtCaixa = :DATA"));
        q.param(QStringLiteral("CAIXA"), t.caixa);
        q.param(QStringLiteral("TURNO"), t.turno);
        q.param(QStringLiteral("OPERADOR"), t.operador);
        q.param(QStringLiteral("DATA"), data);
        if (q.execSQL() < 1) {
            // No till opening was typed for this shift (the login's question
            // answered No): the shift is closed all the same.
            q.setSQL(QStringLiteral("insert into AbreCupom (cd_Caixa, dtCaixa, dsStatus, cdPessoa, cdTurno) "
                                    "values (:CAIXA, :DATA, 'F', :OPERADOR, :TURNO)"));
            q.param(QStringLiteral("CAIXA"), t.caixa);
            q.param(QStringLiteral("DATA"), data);
            q.param(QStringLiteral("OPERADOR"), t.operador);
            q.param(QStringLiteral("TURNO"), t.turno);
            q.execSQL();
        }
    }
}

void fecharTurnoAbreCupom(db::Conexao& conexao, const TTurnoFechamento& t) {
    // Converted before the transaction starts, so a date that cannot be read leaves nothing to
    // undo.
    const QDate data = converterDataServidor(t.dataServidor).date();
    conexao.iniciarTransacao();
    try {
        escreverTurnoFechado(conexao, t, data);
        // Inside the try, so a commit that throws also goes through the rollback before the error
        // is passed on.
        conexao.confirmarTransacao();
    } catch (...) {
        conexao.desfazerTransacao();
        throw;
    }
}

void fecharTurnoAbreCupom(db::Conexao& conexao, const TTurnoFechamento& t, db::Operacao& operacao) {
    const QDate data = converterDataServidor(t.dataServidor).date();
    db::prepararOperacao(conexao);
    db::Transacao transacao(conexao);
    // The key is written in the same transaction as the closed row, so finding it later proves
    // that the row was stored too. prepararOperacao comes before the transaction is opened.
    db::registrarOperacao(conexao, operacao);
    escreverTurnoFechado(conexao, t, data);
    confirmarEscrita(transacao);
}
