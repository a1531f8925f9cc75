/*
 * Counts a customer's loyalty points and records the use of prizes. The last use, the last reset,
 * the enrolment day and the factor's window decide where counting starts; the net purchases from
 * there to one day before now, times the factor, give the points. Recording a prize locks the
 * customer, counts again on the same connection and only then writes the use. Overloads without a
 * connection work on DModulo->Conexao.
 */
#include "core/NEGUsoPontos.h"

#include "core/DAOCliente.h"
#include "core/DAOUsoPontos.h"
#include "core/DataModulo.h"
#include "core/NEGCliente.h"

#include <limits>

namespace {

// Whole days between two moments, on the wall clock (as the day-counting
// date type does), truncated.
qint64 diasEntre(const QDateTime& a, const QDateTime& b) {
    // Relabelling both wall-clock times as UTC keeps a daylight-saving change from shortening a
    // day to 23 hours, which the truncation below would drop.
    const QDateTime ra(a.date(), a.time(), Qt::UTC);
    const QDateTime rb(b.date(), b.time(), Qt::UTC);
    // The order of the moments does not matter: 10/03 14:00 and 15/03 00:00 are 4 days and 10
    // hours apart, giving 4.
    return qAbs(ra.msecsTo(rb)) / (24 * 60 * 60 * 1000LL);
}

} // namespace

ErroSaldoDePontos::ErroSaldoDePontos()
    : Excecao(QStringLiteral("O saldo de pontos do cliente mudou: o prêmio não foi aplicado. Escolha novamente.")) {}

QDateTime TNEGUsoPontos::GetUltimaDataDeUsoDePontos(const TCliente& cliente, const QDateTime& agora) {
    return GetUltimaDataDeUsoDePontos(DModulo->Conexao, cliente, agora);
}

QDateTime TNEGUsoPontos::GetUltimaDataDeUsoDePontos(db::Conexao& conexao, const TCliente& cliente,
                                                    const QDateTime& agoraDado) {
    const QDateTime agora = agoraDado.isValid() ? agoraDado : TDAOUsoPontos::momentoDoMovimento(conexao);
    const QDate hoje = agora.date();
    const qint64 janela = cliente.fator() ? cliente.fator()->diasExpiracao() : 0;
    // With a window of 30 days and today 31/03, this is 01/03 at 00:00.
    const QDateTime limite = hoje.addDays(-janela).startOfDay();

    const QDateTime uso = TDAOUsoPontos::GetUltimaDataDeUsoDePontos(conexao, cliente);
    const QDateTime zerou = TDAOUsoPontos::GetUltimaDataZerouPontos(conexao, cliente);
    QDateTime referencia = uso;
    // An invalid date means there was no such event, so a reset counts alone or when it is the
    // later one.
    if (zerou.isValid() && (!referencia.isValid() || zerou > referencia)) referencia = zerou;

    if (!referencia.isValid()) {
        // Never used nor reset: from the enrolment day.
        if (!cliente.dtFidelizacao().isValid()) return limite;
        const qint64 dias = diasEntre(cliente.dtFidelizacao(), hoje.startOfDay());
        return janela >= dias ? hoje.addDays(-dias).startOfDay() : limite;
    }
    const qint64 dias = diasEntre(referencia, hoje.startOfDay());
    // Truncated days let a reference slightly older than limite still count: 30 days and 10 hours
    // back gives 30, which a window of 30 accepts.
    return janela >= dias ? referencia : limite;
}

int TNEGUsoPontos::pontosDoValor(Currency valor, Currency fator) {
    // Both have four decimals: the product has eight.
    const __int128 produto = static_cast<__int128>(valor.bruto()) * fator.bruto();
    // The product carries the scale twice, so it is divided by its square; 128 bits leave room for
    // the product before that division.
    const __int128 escala = static_cast<__int128>(Currency::ESCALA) * Currency::ESCALA;
    __int128 inteiro = produto / escala;
    const __int128 resto = produto % escala;
    // Division truncates towards zero and the remainder keeps the sign, so halves are pushed
    // outwards: 50,00 × 0,05 = 2,5 gives 3, and -2,5 gives -3.
    if (2 * (resto < 0 ? -resto : resto) >= escala) inteiro += produto < 0 ? -1 : 1;
    // Results outside the range of int are held at its limits instead of wrapping round.
    if (inteiro > std::numeric_limits<int>::max()) return std::numeric_limits<int>::max();
    if (inteiro < std::numeric_limits<int>::min()) return std::numeric_limits<int>::min();
    return static_cast<int>(inteiro);
}

int TNEGUsoPontos::GetTotalPontosClienteFidelidade(const TCliente* cliente, const QDateTime& agora) {
    // A customer outside the loyalty programme has no points and needs no
    // database (there may be none, as in the tools that ask this).
    if (!cliente || !TNEGCliente::isClienteFidelizado(cliente)) return 0;
    return GetTotalPontosClienteFidelidade(DModulo->Conexao, cliente, agora);
}

int TNEGUsoPontos::GetTotalPontosClienteFidelidade(db::Conexao& conexao, const TCliente* cliente,
                                                   const QDateTime& agoraDado) {
    // Being enrolled implies having a factor, which the last line of this method relies on.
    if (!cliente || !TNEGCliente::isClienteFidelizado(cliente)) return 0;
    const QDateTime agora = agoraDado.isValid() ? agoraDado : TDAOUsoPontos::momentoDoMovimento(conexao);
    // The same agora is handed on, so both ends of the period come from one moment.
    const QDateTime inicio = GetUltimaDataDeUsoDePontos(conexao, *cliente, agora);
    const QDateTime fim = agora.addDays(-1);
    const Currency valor = TDAOCliente::GetValorLiquidoComprasCliente(conexao, inicio, fim, *cliente);
    return pontosDoValor(valor, cliente->fator()->vlFator());
}

void TNEGUsoPontos::RegistraUsoPontosFidelidade(db::Query& qry, const TPremio* Premio, const TCliente* Cliente,
                                                const QString& dsLancamento, const QString& dsStatus,
                                                int cdPessoaLancamento, const QDateTime& agoraDado) {
    if (!Premio) return;
    // One moment for the count and the use's stamp.
    const QDateTime agora = agoraDado.isValid() ? agoraDado : TDAOUsoPontos::momentoDoMovimento(qry.conexao());
    // Without a customer there is no balance to check, and the use is still recorded.
    if (Cliente) {
        bool cobre = false;
        try {
            // The lock must come before the count: with 100 points and a prize of 80, two tills
            // that counted first would both pass.
            TDAOUsoPontos::bloquearPontosDoCliente(qry, Cliente->codigo());
            cobre = GetTotalPontosClienteFidelidade(qry.conexao(), Cliente, agora) >= Premio->nrPontos();
        } catch (const std::exception& e) {
            throw Excecao(QStringLiteral("Erro ao registrar uso de pontos. Motivo: ") + mensagemDe(e));
        }
        // Thrown outside the try, so it keeps its own type and message instead of becoming the
        // general error above.
        if (!cobre) throw ErroSaldoDePontos();
    }
    TDAOUsoPontos::RegistraUsoPontosFidelidade(qry, Premio, Cliente, dsLancamento, dsStatus, cdPessoaLancamento,
                                               agora);
}

// --- the loyalty questions of TNEGCliente ------------------------------------------

bool TNEGCliente::isClienteFidelizado(const TCliente* cliente) {
    // The factor is required as well as the date, because without it purchases cannot be turned
    // into points.
    return cliente && cliente->dtFidelizacao().isValid() && cliente->fator();
}

int TNEGCliente::GetTotalPontosClienteFidelidade(const TCliente* cliente) {
    return TNEGUsoPontos::GetTotalPontosClienteFidelidade(cliente);
}
