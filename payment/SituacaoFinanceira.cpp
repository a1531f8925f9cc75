#include "payment/SituacaoFinanceira.h"
#include "core/ComparacaoCodigos.h"

#include "core/PartesLancamento.h"
#include "core/PartesParcela.h"
#include "core/ValorCheque.h"
#include "platform/db/Conexao.h"
#include "platform/db/Query.h"
#include "platform/db/LinhaConfiguracao.h"

namespace {

bool sim(const db::Campo& c) { return c.asString().trimmed().toUpper() == QStringLiteral("S"); }

// The open balance of an instalment; a NULL part counts as zero.
const QString SALDO = parcela::saldo(QStringLiteral("P"));

} // namespace

TSituacaoFinanceira::TSituacaoFinanceira(db::Conexao& conexao) : conexao_(conexao) {}

QString TSituacaoFinanceira::sqlConfiguracao() {
    return db::sqlConfiguracao(QStringLiteral("dsdiasatrazo as QtdDidasAtraso, dsbloqatrazo as bloquearAtraso, dsbloqlimite as "
                          "bloquearExcederLimite, dschequedev as bloquearChDevolvido, case campo_16 WHEN 1 THEN 'S' "
                          "else 'N' end as testadoNaPrevenda"));
}

QString TSituacaoFinanceira::sqlFigura(db::Motor motor, int n) {
    if (motor == db::Motor::SQLServer) {
        switch (n) {
        case 1: return QStringLiteral("EXEC SP_LIBERACAOVENDAS01 @Codigo_Cliente = :CODIGO");
        case 2: return QStringLiteral("EXEC SP_LIBERACAOVENDAS02 @DATA = :DATA, @CODIGO_CLIENTE = :CODIGO");
        case 3: return QStringLiteral("EXEC SP_LIBERACAOVENDAS03 @CODIGO = :CODIGO");
        default: return QStringLiteral("EXEC SP_LIBERACAOVENDAS04 @CODIGO = :CODIGO");
        }
    }
    switch (n) {
    case 1:
        return QStringLiteral("SELECT COALESCE(MAX(dsLimCredito), 0) AS dsLimCredito FROM Cliente {NOLOCK} "
                              "WHERE cdPessoa = :CODIGO");
    case 2:
        // The instalments of a card that went with the sale stand under the
        // sale (L.cdConvenio, the card company) until the company pays: they
        // are not the customer's, as in the financial look-up. Nor is a
        // fraction of a cent the settlement left (it charges the cent).
        // One row per instalment: figura() adds them at the cent.
        return QStringLiteral("SELECT ") + SALDO +
               QStringLiteral(" AS Saldo FROM Parcela P {NOLOCK} INNER JOIN Lancto L {NOLOCK} ON "
                              "(P.dsLancamento = L.dsLancamento and P.cdPessoa = L.cdPessoa and P.dsStatus = "
                              "L.dsStatus) WHERE P.cdPessoa = :CODIGO and ") + statusSql(QStringLiteral("P.dsStatus"), {"F"}) + QStringLiteral(" and ") +
               lancamento::linhaNaoCancelada(QStringLiteral("L")) +
               QStringLiteral(" and L.cdConvenio is null and P.dtVencimento < :DIA_SEGUINTE and ") +
               parcela::devidoAcimaDeZero(QStringLiteral("P"));
    case 3:
        // Post-dated: good from the next day on (a «Bom Para» today with a
        // time of day is today's), the day the instalments are counted by.
        // One row per cheque: figura() adds them at the cent.
        return QStringLiteral("SELECT vlCheque AS Saldo2 FROM Cheque {NOLOCK} WHERE cdPessoa = :CODIGO and ") +
               cheque::status() + QStringLiteral(" = 'A' and ") + cheque::situacao() +
               QStringLiteral(" <> 'D' and dtBompara >= :DIA_SEGUINTE");
    default:
        // Returned by either mark: one the look-up lists as returned blocks
        // as one still to clear marked returned does.
        return QStringLiteral("SELECT vlCheque AS Saldo FROM Cheque {NOLOCK} WHERE cdPessoa = :CODIGO and ") +
               cheque::devolvido();
    }
}

TConfiguracaoFinanceira TSituacaoFinanceira::lerConfiguracao() {
    TConfiguracaoFinanceira c;
    db::Query q(conexao_);
    q.setSQL(sqlConfiguracao());
    q.open();
    if (q.eof()) return c;
    c.bloquearAtraso = sim(q.campo(QStringLiteral("bloquearAtraso")));
    c.bloquearExcederLimite = sim(q.campo(QStringLiteral("bloquearExcederLimite")));
    c.bloquearChDevolvido = sim(q.campo(QStringLiteral("bloquearChDevolvido")));
    c.testadoNaPrevenda = sim(q.campo(QStringLiteral("testadoNaPrevenda")));
    return c;
}

Currency TSituacaoFinanceira::figura(int n, int cdPessoa, const QDate& data, const QString& coluna) {
    ++consultas_;
    db::Query q(conexao_);
    q.setSQL(sqlFigura(conexao_.motor(), n));
    // The procedures take the code as a text of five.
    if (conexao_.motor() == db::Motor::SQLServer)
        q.param(QStringLiteral("CODIGO"), QString::number(cdPessoa).left(5));
    else
        q.param(QStringLiteral("CODIGO"), cdPessoa);
    // Due by the day: a due date with a time of day is that day.
    if (n == 2 && conexao_.motor() == db::Motor::SQLServer) q.param(QStringLiteral("DATA"), data);
    if ((n == 2 || n == 3) && conexao_.motor() != db::Motor::SQLServer)
        q.param(QStringLiteral("DIA_SEGUINTE"), data.addDays(1));
    q.open();
    // The limit at the cent, as the restrictions screen shows it and as the
    // balances below are counted: one another program left at 1000,005 is
    // the 1000,01 the operator reads.
    if (n == 1) return q.eof() ? Currency() : q.campo(coluna).asCurrency().arredondada(2);
    // The instalments' balances, each what the settlement charges (at the
    // cent), and the cheques, each at the cent as the financial look-up
    // lists them; the procedure's single sum is taken the same way.
    Currency soma;
    for (; !q.eof(); q.next())
        soma += n == 2 ? parcela::lerSaldo(q.campo(coluna)).devido : cheque::lerValor(q.campo(coluna));
    return soma;
}

TFigurasFinanceiras TSituacaoFinanceira::lerFiguras(int cdPessoa, const QDate& dataServidor, int diasBloqueio) {
    TFigurasFinanceiras f;
    f.limite = figura(1, cdPessoa, {}, QStringLiteral("dsLimCredito"));
    f.aVencer = figura(2, cdPessoa, dataServidor.addDays(5000), QStringLiteral("Saldo"));
    f.emAtraso = f.aVencer > Currency()
                     ? figura(2, cdPessoa, dataServidor.addDays(-diasBloqueio), QStringLiteral("Saldo"))
                     : Currency();
    f.chequesPre = figura(3, cdPessoa, dataServidor, QStringLiteral("Saldo2"));
    f.chequesDevolvidos = figura(4, cdPessoa, {}, QStringLiteral("Saldo"));
    return f;
}

bool TSituacaoFinanceira::restrito(const TConfiguracaoFinanceira& c, const TFigurasFinanceiras& f,
                                   Currency valorAFaturar) {
    return (c.bloquearExcederLimite && f.limite < valorAFaturar + f.aVencer + f.chequesPre) ||
           (c.bloquearChDevolvido && f.chequesDevolvidos > Currency()) ||
           (c.bloquearAtraso && f.emAtraso > Currency());
}

bool TSituacaoFinanceira::semRestricoes(const TVerificacaoFinanceira& v) {
    figuras_ = {};
    limiteConferido_ = false;
    if (v.semFinanceiro || v.valorAFaturar.eZero()) return true;
    const TConfiguracaoFinanceira c = lerConfiguracao();
    if (!c.bloquearAtraso && !c.bloquearExcederLimite && !c.bloquearChDevolvido) return true;
    if (v.prevendasCarregadas && c.testadoNaPrevenda) return true;
    // The day counted by is the server's at the check (the store compares by
    // it, the financial look-up lists by it): not the day a screen read when
    // its shift started, yesterday's in a shift past midnight. Unread, the
    // check stops: nothing is released without the figures.
    const QDate dia = v.dataServidor.isValid() ? v.dataServidor : db::lerDataDoServidor(conexao_);
    if (!dia.isValid())
        throw Excecao(QStringLiteral("A data do servidor não pôde ser lida; sem ela não se contam as parcelas em "
                                     "atraso nem os cheques pré-datados."));
    figuras_ = lerFiguras(v.cdPessoa, dia, v.diasBloqueio);
    const bool livre = !restrito(c, figuras_, v.valorAFaturar);
    limiteConferido_ = livre && c.bloquearExcederLimite;
    return livre;
}

void TSituacaoFinanceira::conferirLimiteNaGravacao(int cdPessoa, const QDate& dataServidor, Currency valorAFaturar,
                                                   const TFigurasFinanceiras* vistas) {
    if (!lerConfiguracao().bloquearExcederLimite) return;
    {
        // The row that holds the limit, held to the commit: two stores of
        // the customer's term sales compare one after the other.
        db::Query q(conexao_);
        q.setSQL(QStringLiteral("select cdPessoa from Cliente {UPDLOCK} where cdPessoa = :CODIGO {FOR_UPDATE}"));
        q.param(QStringLiteral("CODIGO"), cdPessoa);
        q.open();
    }
    TFigurasFinanceiras f;
    f.limite = figura(1, cdPessoa, {}, QStringLiteral("dsLimCredito"));
    f.aVencer = figura(2, cdPessoa, dataServidor.addDays(5000), QStringLiteral("Saldo"));
    f.chequesPre = figura(3, cdPessoa, dataServidor, QStringLiteral("Saldo2"));
    if (f.limite >= valorAFaturar + f.saldoDevedor()) return;
    const QString emAberto = QStringLiteral(" (em aberto %1, a faturar %2). Nada foi gravado; refaça o pagamento para "
                                            "pedir a liberação ou escolha outra forma.")
                                 .arg(f.saldoDevedor().formatar(2), valorAFaturar.formatar(2));
    // What changed since the payment screen compared, as it changed: the
    // limit (the customer's record saved on another till), the open balance.
    if (vistas && f.limite < vistas->limite) {
        QString texto = QStringLiteral("O limite de crédito do cliente %1 não cobre mais esta venda: o limite foi "
                                       "mudado em outro caixa enquanto esta era paga, de %2 para %3")
                            .arg(cdPessoa)
                            .arg(vistas->limite.formatar(2), f.limite.formatar(2));
        if (f.saldoDevedor() > vistas->saldoDevedor()) texto += QStringLiteral(", e outra venda a prazo dele foi gravada");
        throw ErroLimiteDeCredito(texto + emAberto);
    }
    throw ErroLimiteDeCredito(QStringLiteral("O limite de crédito do cliente %1 (%2) não cobre mais esta venda: outra "
                                             "venda a prazo dele foi gravada enquanto esta era paga")
                                  .arg(cdPessoa)
                                  .arg(f.limite.formatar(2)) +
                              emAberto);
}
