/*
 * Keeps the payment of a sale as six forms (cash, store credit, customer credit, cheque, card,
 * transfer), works out the due dates and amounts of the instalments, and checks the sums before
 * anything is stored. A store-credit payment goes through definirCrediario, which sets amount and
 * count; gerarParcelas then finds the dates by the customer's rule or by six given terms, and
 * montarParcelas splits the amount over them. motivoParaNaoGravar comes last and compares totals
 * exactly, so the split must add up to the last fraction. The shift's data comes through a
 * replaceable reader, and the holiday functions stand on their own.
 */
#include "payment/ClassesPagamento.h"

#include "core/FuncoesConsulta.h"
#include "core/PerfilInstalacao.h"
#include "core/TurnoAberto.h"
#include "platform/Excecao.h"
#include "platform/db/Conexao.h"
#include "platform/db/Query.h"
#include "platform/fs/Pastas.h"
#include "platform/money/TextoDecimal.h"
#include "platform/ini/ArquivoIni.h"
#include "platform/db/LinhaConfiguracao.h"

#include <cmath>
#include <utility>

std::unique_ptr<TPagamentoComposto> pagamentoComposto;

// --- roundings ------------------------------------------------------------------

Currency arredondarParaMoeda(long double valor) { return Currency::deExtended(valor); }

// The part times 100 over the base, kept to 4 decimals: 1 of 3 gives 33.3333. A zero base gives 0
// instead of a division by zero.
Currency percentualDe(Currency parte, Currency base) {
    if (base.eZero()) return {};
    return Currency::proporcaoArredondada(parte, Currency::deBruto(100 * Currency::ESCALA), base, 4);
}

// A tie goes to the even cent: 0.125 becomes 0.12 and 0.375 becomes 0.38.
Currency arredondarDuasCasasPar(long double valor) {
    // rintl follows the default rounding mode: to nearest, ties to even.
    return Currency::deExtended(std::rintl(valor * 100.0L) / 100.0L);
}

// --- the shift and the installation ------------------------------------------------

namespace {

// Without an open shift the first three fields keep their defaults; the support telephone is read
// from the installation's ini file either way.
TTurnoPagamento lerTurnoPadrao() {
    TTurnoPagamento t;
    if (const ITurnoAberto* aberto = turnoAberto()) {
        t.dataServidor = aberto->turnoDoCaixa().dataServidor;
        t.CNPJ_Emitente = aberto->configuracoesDoTurno().CNPJ_Emitente;
        t.doisVencimentosPorIntervalo = aberto->perfilDoTurno().doisVencimentosPorIntervalo;
    }
    ArquivoIni ini(caminhoNaInstalacao(QString::fromLatin1(ARQUIVO_INSTALACAO)));
    ini.carregar();
    t.telefoneSuporte = ini.texto(QStringLiteral("Suporte"), QStringLiteral("Telefone")).trimmed();
    return t;
}

// The reader lives inside the function, so it is built at first use and can be installed even
// while other globals are still being initialised.
LeitorTurnoPagamento& leitorTurno() {
    static LeitorTurnoPagamento leitor;
    return leitor;
}

} // namespace

// Hands back the reader it replaces, so a caller can restore it later; an empty one brings back
// lerTurnoPadrao.
LeitorTurnoPagamento definirLeitorTurnoPagamento(LeitorTurnoPagamento leitor) {
    return std::exchange(leitorTurno(), std::move(leitor));
}

// Nothing is cached: a call without an installed reader loads the ini file again.
TTurnoPagamento lerTurnoPagamento() {
    if (leitorTurno()) return leitorTurno()();
    return lerTurnoPadrao();
}

// --- holidays and business days -----------------------------------------------

namespace {

// Easter Sunday of the Gregorian calendar in whole-number arithmetic. For 2024: a = 10, h = 4, l =
// 5 and m = 0, so h + l - 7m + 114 = 123; 123 / 31 gives month 3, and the remainder 30 plus 1
// gives day 31, that is 31 March.
QDate domingoDePascoa(int ano) {
    const int a = ano % 19;
    const int b = ano / 100;
    const int c = ano % 100;
    const int d = b / 4;
    const int e = b % 4;
    const int f = (b + 8) / 25;
    const int g = (b - f + 1) / 3;
    const int h = (19 * a + b - d - g + 15) % 30;
    const int i = c / 4;
    const int k = c % 4;
    // The 32 keeps the dividend from going below zero, since h is at most 29 and k at most 3; a
    // negative remainder would spoil the date.
    const int l = (32 + 2 * e + 2 * i - h - k) % 7;
    const int m = (a + 11 * h + 22 * l) / 451;
    const int mes = (h + l - 7 * m + 114) / 31;
    const int dia = ((h + l - 7 * m + 114) % 31) + 1;
    return QDate(ano, mes, dia);
}

} // namespace

// Eight fixed dates, then four counted from Easter: Good Friday, Carnival Monday and Tuesday, and
// Corpus Christi. In 2024, with Easter on 31 March, these are 29 March, 12 and 13 February and 30
// May. The list is not in date order.
QList<QDate> getFeriados(int ano) {
    const QDate pascoa = domingoDePascoa(ano);
    return {
        QDate(ano, 1, 1),   QDate(ano, 4, 21),    QDate(ano, 5, 1),     QDate(ano, 9, 7),
        QDate(ano, 10, 12), QDate(ano, 11, 2),    QDate(ano, 11, 15),   QDate(ano, 12, 25),
        pascoa.addDays(-2), pascoa.addDays(-48), pascoa.addDays(-47), pascoa.addDays(60),
    };
}

// The validity test comes first because an invalid date has no year to build the list from.
bool isFeriado(const QDate& data) {
    return data.isValid() && getFeriados(data.year()).contains(data);
}

// Needs a valid date: an invalid one has weekday 0, which is neither Saturday nor Sunday, and is
// no holiday either.
bool isDiaUtil(const QDate& data) {
    const int dia = data.dayOfWeek();
    return dia != Qt::Saturday && dia != Qt::Sunday && !isFeriado(data);
}

// --- records ---------------------------------------------------------------------

bool TCheque::isAVista() const {
    // "Today" is the shift's business date, not the computer's clock. The shift is read anew at
    // each call, so code that goes through many cheques does better to read the date once and pass
    // it to the other overload.
    const QDate hoje = QDate::fromString(lerTurnoPagamento().dataServidor.trimmed(), QStringLiteral("dd/MM/yyyy"));
    return isAVista(hoje);
}

// --- store credit ------------------------------------------------------------------

namespace {

// Day d of the month, or the month's last day when the month lacks it (d
// beyond its length, 0 or below).
QDate diaDoMes(int ano, int mes, int d) {
    const QDate primeiro(ano, mes, 1);
    const int ultimo = primeiro.daysInMonth();
    return QDate(ano, mes, (d >= 1 && d <= ultimo) ? d : ultimo);
}

// The wanted day is applied afresh to each month, so a short month does not wear it down: day 31
// gives 28/02/2023 and then 31/03/2023.
QDate diaDoMesSeguinte(const QDate& data, int d) {
    const QDate seguinte = QDate(data.year(), data.month(), 1).addMonths(1);
    return diaDoMes(seguinte.year(), seguinte.month(), d);
}

// A date that falls before today is shown a year later; the next date is
// still counted from the unmoved one.
QDate naoAntesDeHoje(const QDate& data, const QDate& hoje) { return data < hoje ? data.addMonths(12) : data; }

} // namespace

void TPagamentoEmCrediario::esvaziar() {
    valor = {};
    numeroParcelas = 0;
    codigoTipoCobranca = 0;
    descricaoTipoCobranca.clear();
    parcelas.Clear();
}

// Lists n due dates by the customer's rule, from its arguments alone. "I" and "3" count equal
// intervals from today, "2" takes one day of the month after a grace period, and "4" uses two
// values that are either day counts or days of the month. With n at 0 the list is empty, but an
// unknown rule still throws.
QList<QDate> TPagamentoEmCrediario::datasPorTipoDeCliente(const QString& tipo, int d1, int d2,
                                                          int numDiasVencimento, int n, const QDate& hoje,
                                                          int prazoMinimo, const TTurnoPagamento& turno) {
    QList<QDate> datas;
    const QString t = tipo.trimmed().toUpper();
    if (t == QLatin1String("I") || t == QLatin1String("3")) {
        // With 30 days and n = 3 the dates fall 30, 60 and 90 days after today. The product is
        // made in 64 bits so that a large interval cannot overflow an int.
        for (int k = 1; k <= n; ++k) datas << hoje.addDays(static_cast<qint64>(numDiasVencimento) * k);
    } else if (t == QLatin1String("2")) {
        // The grace period counts to the date itself: day 31 of February is
        // the 28th, which the day number alone would take 4 days after the 24th.
        const QDate nesteMes = diaDoMes(hoje.year(), hoje.month(), d1);
        // Both tests must pass for this month's day. On 10 March with a grace of 5, day 20 stays
        // in March, while day 12 is below 15 and moves to 12 April. The test on the number also
        // keeps out a d1 of 0, which diaDoMes would turn into the month's last day.
        QDate data = d1 >= hoje.day() + prazoMinimo && hoje.daysTo(nesteMes) >= prazoMinimo
                         ? nesteMes
                         : diaDoMesSeguinte(hoje, d1);
        // The same grace on the next month's day: on 31/12 day 2 of January
        // is 2 days away, so the first date is day 2 of February.
        if (hoje.daysTo(data) < prazoMinimo) data = diaDoMesSeguinte(data, d1);
        for (int k = 1; k <= n; ++k) {
            datas << naoAntesDeHoje(data, hoje);
            data = diaDoMesSeguinte(data, d1);
        }
    } else if (t == QLatin1String("4")) {
        const QString cnpj = turno.CNPJ_Emitente.trimmed();
        if (turno.doisVencimentosPorIntervalo) {
            // Here d1 and d2 are numbers of days, not days of the month: d1 is the wait for the
            // first date and d2 the step after it. With 15 and 30, three dates fall 15, 45 and 75
            // days from today.
            for (int k = 1; k <= n; ++k)
                datas << naoAntesDeHoje(hoje.addDays(d1 + static_cast<qint64>(k - 1) * d2), hoje);
        } else {
            // The window test below needs the smaller day first. The interval branch above must
            // not swap them, since there each has its own role.
            if (d1 > d2) std::swap(d1, d2);
            // The window takes in d1 and leaves out d2: with days 10 and 20 it holds from the 10th
            // to the 19th.
            const bool entreOsDias = hoje.day() >= d1 && hoje.day() <= d2 - 1;
            // Just the text "0" gives two dates a month; any other value, empty included, gives
            // one.
            if (cnpj == QLatin1String("0")) {
                // Both days of every month, starting with m.
                const int m = entreOsDias ? d1 : d2;
                const int outro = m == d1 ? d2 : d1;
                QDate data = diaDoMesSeguinte(hoje, m);
                for (int k = 1; k <= n; ++k) {
                    datas << naoAntesDeHoje(data, hoje);
                    // An odd k goes to the other day of the same month, an even k to day m of the
                    // next. With days 10 and 20 and a sale on 15 March, the dates are 10 April, 20
                    // April and 10 May.
                    if (k % 2 == 1)
                        data = diaDoMes(data.year(), data.month(), outro);
                    else
                        data = diaDoMesSeguinte(data, m);
                }
            } else {
                // One day is picked and kept for the whole plan. With days 10 and 20, a sale on 15
                // March falls due on 20 April and 20 May, and one on 25 March on 10 April and 10
                // May.
                const int m = entreOsDias ? d2 : d1;
                QDate data = diaDoMesSeguinte(hoje, m);
                for (int k = 1; k <= n; ++k) {
                    datas << naoAntesDeHoje(data, hoje);
                    data = diaDoMesSeguinte(data, m);
                }
            }
        }
    } else {
        // Refused rather than replaced by a default, so a mistyped rule cannot give the customer
        // dates nobody agreed to.
        throw Excecao(QStringLiteral("O tipo de vencimento \"%1\" do cadastro do cliente não é conhecido. "
                                     "Corrija o vencimento no cadastro do cliente (Normal, Data base, "
                                     "Quantidade de dias após a venda ou Dois vencimentos).")
                          .arg(tipo.trimmed()));
    }
    return datas;
}

// Each of the six terms counts from today, not from the date before it. From the seventh on, dates
// follow the sixth in steps of 30 days: a sixth term of 90 puts the seventh at 120 and the eighth
// at 150.
QList<QDate> TPagamentoEmCrediario::datasPorPrazos(const QList<int>& seisPrazos, int n, const QDate& hoje) {
    QList<QDate> datas;
    QDate sexta;
    for (int k = 1; k <= n; ++k) {
        // In a list shorter than six, the missing positions get no date. The count then falls
        // short of n, and montarParcelas refuses the plan.
        if (k <= 6 && k <= seisPrazos.size()) {
            datas << hoje.addDays(seisPrazos.at(k - 1));
            if (k == 6) sexta = datas.last();
        } else if (k > 6) {
            datas << sexta.addDays(30LL * (k - 6));
        }
    }
    return datas;
}

// Tells why the amount cannot give every instalment at least one cent; the text is empty when it
// can, and also when there is no amount or no instalment to divide.
QString TPagamentoEmCrediario::motivoSemDivisao(Currency valor, int numeroParcelas) {
    if (numeroParcelas <= 0 || valor <= Currency()) return {};
    const std::int64_t centavo = Currency::ESCALA / 100;
    // Whole cents in the amount, which is also the largest number of instalments: 0.05 allows 5,
    // so 6 are refused. An amount below one cent gives 0 here, and the message then shows 1.
    const std::int64_t maximo = valor.bruto() / centavo;
    if (maximo >= numeroParcelas) return {};
    return QStringLiteral("O valor %1 não pode ser dividido em %2 parcelas: cada parcela deve ser de pelo menos 0,01. "
                          "Informe no máximo %3 parcela(s).")
        .arg(valor.formatar(2))
        .arg(numeroParcelas)
        .arg(std::max<std::int64_t>(maximo, 1));
}

// Splits valor over the first numeroParcelas dates; further dates are ignored. Both checks come
// before the old instalments are cleared, so a refused plan leaves them as they were, which
// definirCrediario relies on when it restores the other fields.
void TPagamentoEmCrediario::montarParcelas(const QList<QDate>& datas) {
    const int n = numeroParcelas;
    if (n > 0 && datas.size() < n)
        throw Excecao(QStringLiteral("Não foi possível gerar os vencimentos de %1 parcelas: só há %2 datas.")
                          .arg(n)
                          .arg(datas.size()));
    if (n > 0) {
        const QString motivo = motivoSemDivisao(valor, n);
        if (!motivo.isEmpty()) throw Excecao(motivo);
    }
    parcelas.Clear();
    if (n <= 0) return;
    // 100.00 in 3 gives 33.33 with 0.01 left over, so the instalments are 33.34, 33.33 and 33.33.
    // 200.00 in 3 gives 66.67 with 0.01 too much, so they are 66.66, 66.67 and 66.67.
    const Currency parte = arredondarDuasCasasPar(valor.paraExtended() / n);
    // The rounding remainder spread a cent at a time from the first
    // instalment on (what passes a whole cent, to the first): with at least
    // a cent per instalment, none ends at zero or below.
    const std::int64_t centavo = Currency::ESCALA / 100;
    // Taken in raw integer units, so nothing is lost and the instalments add up exactly to valor,
    // as motivoParaNaoGravar demands.
    const std::int64_t resto = valor.bruto() - parte.bruto() * n;
    const std::int64_t centavos = resto / centavo;   // whole cents, with the remainder's sign
    // Integer division drops towards zero, so this has the remainder's sign too. For 10.005 in 2
    // the part is 5.00 and the 0.005 left goes to the first instalment.
    const std::int64_t fracao = resto - centavos * centavo;
    for (int k = 1; k <= n; ++k) {
        auto p = std::make_unique<TParcela>();
        std::int64_t bruto = parte.bruto();
        if (k <= std::abs(centavos)) bruto += centavos > 0 ? centavo : -centavo;
        if (k == 1) bruto += fracao;
        p->valor = Currency::deBruto(bruto);
        p->dataVencimento = datas.at(k - 1);
        parcelas.Add(std::move(p));
    }
}

// Today is the database server's date, so a wrong clock on the till does not move the due dates.
void TPagamentoEmCrediario::gerarParcelas(int codCliente, int numDiasVencimento) {
    gerarParcelas(codCliente, numDiasVencimento, getDataServidor().date());
}

// The customer's rule fills d1 and d2 and picks the branch of datasPorTipoDeCliente. The grace
// period is looked up just for rule "2", the one rule that uses it; the others get 0.
void TPagamentoEmCrediario::gerarParcelas(int codCliente, int numDiasVencimento, const QDate& hoje) {
    int d1 = 0;
    int d2 = 0;
    const QString tipo = getTipoVencimento(codCliente, d1, d2);
    const int prazo = tipo == QLatin1String("2") ? getPrazoMinimo() : 0;
    montarParcelas(datasPorTipoDeCliente(tipo, d1, d2, numDiasVencimento, numeroParcelas, hoje, prazo,
                                         lerTurnoPagamento()));
}

// The customer's code is accepted but not used: the six terms decide the dates, counted from the
// server's date.
void TPagamentoEmCrediario::gerarParcelas(int, int diasVenc1, int diasVenc2, int diasVenc3, int diasVenc4,
                                          int diasVenc5, int diasVenc6) {
    gerarParcelas({diasVenc1, diasVenc2, diasVenc3, diasVenc4, diasVenc5, diasVenc6}, getDataServidor().date());
}

void TPagamentoEmCrediario::gerarParcelas(const QList<int>& seisPrazos, const QDate& hoje) {
    montarParcelas(datasPorPrazos(seisPrazos, numeroParcelas, hoje));
}

// Returns the rule and sets both days through the references. A customer without a row gets rule
// "I", which does not look at the days.
QString TPagamentoEmCrediario::getTipoVencimento(int cdCliente, int& vencimento1, int& vencimento2) const {
    db::Query q(*conexao);
    q.setSQL(QStringLiteral("SELECT dsPublicoPrivado as tipoVencimento, nrdiavenc, nrdiavenc2 "
                            "FROM cliente {NOLOCK} WHERE cdPessoa = :cdCliente"));
    q.param(QStringLiteral("cdCliente"), cdCliente);
    q.open();
    if (q.eof()) {
        vencimento1 = 0;
        vencimento2 = 0;
        return QStringLiteral("I");
    }
    vencimento1 = q.campo(QStringLiteral("nrdiavenc")).asInteger();
    vencimento2 = q.campo(QStringLiteral("nrdiavenc2")).asInteger();
    return tipoDeVencimentoDoCliente(q.campo(QStringLiteral("tipoVencimento")).asString());
}

// A rule left NULL or blank is the registration's default: that is how the
// registration shows and saves such a customer.
QString tipoDeVencimentoDoCliente(const QString& coluna) {
    const QString tipo = coluna.trimmed().toUpper();
    return tipo.isEmpty() ? QStringLiteral("I") : tipo;
}

// Upper-cased so that callers can compare without regard to case; empty when there is no
// configuration row.
QString TPagamentoEmCrediario::getFlagEmpresa() const {
    db::Query q(*conexao);
    q.setSQL(db::sqlConfiguracao(QStringLiteral("Campo_19")));
    q.open();
    return q.eof() ? QString() : q.campo(QStringLiteral("Campo_19")).asString().toUpper();
}

// Unlike getFlagEmpresa, the text is returned with its letters as stored.
QString TPagamentoEmCrediario::getRamoAtividade() const {
    db::Query q(*conexao);
    q.setSQL(db::sqlConfiguracao(QStringLiteral("campo_8")));
    q.open();
    return q.eof() ? QString() : q.campo(QStringLiteral("campo_8")).asString();
}

QDateTime TPagamentoEmCrediario::getDataServidor() const { return pegaDataHoraBanco(*conexao); }

// A stored 0 counts as not set, like a missing row, and gives 5 days; a grace of 0 therefore
// cannot be configured.
int TPagamentoEmCrediario::getPrazoMinimo() const {
    db::Query q(*conexao);
    q.setSQL(db::sqlConfiguracao(QStringLiteral("campo_12")));
    q.open();
    const int prazo = q.eof() ? 0 : q.campo(QStringLiteral("campo_12")).asInteger();
    return prazo == 0 ? 5 : prazo;
}

// --- cheques, cards, transfers ------------------------------------------------------

QString numeroDoChequeParaComparar(const QString& numero) {
    // Brings a number to the form in which two spellings compare equal: "000123" and "123" both
    // give "123".
    const QString t = numero.trimmed();
    bool soAlgarismos = !t.isEmpty();
    for (const QChar c : t)
        if (c < u'0' || c > u'9') soAlgarismos = false;
    // A text with any other character keeps its zeros, since they may be part of it: "0012A" stays
    // as it is. Empty text also returns here.
    if (!soAlgarismos) return t;
    // Stops before the last digit, so "000" becomes "0" and not an empty text.
    qsizetype i = 0;
    while (i + 1 < t.size() && t.at(i) == u'0') ++i;
    return t.mid(i);
}

// Two cheques are the same leaf when bank, branch, account and number all agree, leading zeros
// aside.
bool mesmaFolhaDeCheque(const TCheque& a, const TCheque& b) {
    bool okA = false;
    bool okB = false;
    const int bancoA = a.numeroBanco.trimmed().toInt(&okA);
    const int bancoB = b.numeroBanco.trimmed().toInt(&okB);
    // Banks compare as numbers when both are numeric, so "001" equals "1"; otherwise, empty text
    // included, their trimmed texts must match.
    const bool mesmoBanco = okA && okB ? bancoA == bancoB : a.numeroBanco.trimmed() == b.numeroBanco.trimmed();
    return mesmoBanco && numeroDoChequeParaComparar(a.agencia) == numeroDoChequeParaComparar(b.agencia) &&
           numeroDoChequeParaComparar(a.numeroConta) == numeroDoChequeParaComparar(b.numeroConta) &&
           numeroDoChequeParaComparar(a.numeroCheque) == numeroDoChequeParaComparar(b.numeroCheque);
}

// Removes every cheque with that number and tells whether there was one; an empty number matches
// none. The form's valor is left alone, so the caller must bring it into line, or
// motivoParaNaoGravar refuses the payment while other cheques remain.
bool TPagamentoEmCheque::removerCheque(const QString& numeroDoCheque) {
    const QString procurado = numeroDoChequeParaComparar(numeroDoCheque);
    bool removeu = false;
    // Goes backwards so that a deletion does not shift the items still to be visited.
    for (int i = cheques.Count() - 1; i >= 0; --i) {
        if (!procurado.isEmpty() && numeroDoChequeParaComparar(cheques[i]->numeroCheque) == procurado) {
            cheques.Delete(i);
            removeu = true;
        }
    }
    return removeu;
}

// The list gives up the card, which lives until its amount has been taken off the total. indice
// must name an existing card, because the pointer is used without a test.
void TPagamentoEmCartao::cancelarCartao(int indice) {
    std::unique_ptr<TCartao> c = cartoes.Extract(indice);
    valor -= c->valor;
}

bool TPagamentoEmTransferencia::removerTransferencia(int idTransf) {
    bool removeu = false;
    for (int i = listaTransferencias.Count() - 1; i >= 0; --i) {
        if (listaTransferencias[i]->_index == idTransf) {
            // The amount is read before Delete takes the item out of the list.
            valor -= listaTransferencias[i]->valor;
            listaTransferencias.Delete(i);
            removeu = true;
        }
    }
    return removeu;
}

// --- the composite ------------------------------------------------------------

TPagamentoComposto::TPagamentoComposto(db::Conexao* conexao)
    : conexao(conexao),
      dinheiro(std::make_unique<TPagamentoEmDinheiro>()),
      crediario(std::make_unique<TPagamentoEmCrediario>(conexao)),
      credito(std::make_unique<TPagamentoEmCredito>()),
      cheque(std::make_unique<TPagamentoEmCheque>()),
      cartao(std::make_unique<TPagamentoEmCartao>(conexao)),
      transferencia(std::make_unique<TPagamentoEmTransferencia>()) {}

// Adds the forms as they stand, negative amounts included, whereas motivoParaNaoGravar counts a
// negative form as zero.
Currency TPagamentoComposto::montante() const {
    return dinheiro->valor + crediario->valor + credito->valor + cheque->valor + cartao->valor +
           transferencia->valor;
}

// Card and store credit are left out.
Currency TPagamentoComposto::valorPagoAvista() const {
    return dinheiro->valor + credito->valor + cheque->valor + transferencia->valor;
}

Currency TPagamentoComposto::valorPagoMenosDinheiro() const {
    return valor - (credito->valor + cheque->valor + cartao->valor + crediario->valor);
}

// The amount left may carry a fraction of a cent that the operator cannot see. With 10.004 left, a
// typed 10.00 is taken as the full 10.004, so the sale closes exactly; any other typed amount
// stays as it is.
Currency TPagamentoComposto::valorDaForma(Currency digitado, Currency daForma) const {
    const Currency restante = restanteParaForma(daForma);
    return digitado != restante && digitado == restante.arredondada(2) ? restante : digitado;
}

// valor is what cash pays of the sale and trocoPara what the customer hands over: 42.00 paid with
// 50.00 makes getTrocoEmDinheiro return 8.00. A second call replaces the first.
void TPagamentoComposto::addPagamentoEmDinheiro(Currency valor, Currency trocoPara) {
    dinheiro->valor = valor;
    dinheiro->recebido = trocoPara;
}

// Sets the store credit and has gerar build its instalments, as one step that either succeeds or
// leaves the form unchanged. An amount of zero or less empties the form; too many instalments are
// refused before any field changes.
void TPagamentoComposto::definirCrediario(Currency valor, int numParcelas, int codTipoCobranca,
                                          const QString& descTipoCobranca, const std::function<void()>& gerar) {
    if (valor <= Currency()) {
        crediario->esvaziar();
        return;
    }
    if (numParcelas > TPagamentoEmCrediario::MAXIMO_PARCELAS)
        throw Excecao(QStringLiteral("O número de parcelas (%1) passa do máximo de %2 parcelas do crediário.")
                          .arg(numParcelas)
                          .arg(TPagamentoEmCrediario::MAXIMO_PARCELAS));
    TPagamentoEmCrediario& c = *crediario;
    // Amount and count must be set before gerar runs, because the split reads them from the
    // object; these copies put the fields back if it throws.
    const Currency valorAntes = c.valor;
    const int parcelasAntes = c.numeroParcelas;
    const int tipoAntes = c.codigoTipoCobranca;
    const QString descricaoAntes = c.descricaoTipoCobranca;
    c.valor = valor;
    c.numeroParcelas = numParcelas;
    c.codigoTipoCobranca = codTipoCobranca;
    c.descricaoTipoCobranca = descTipoCobranca;
    try {
        gerar();   // replaces the instalments only when their dates are known
    } catch (...) {
        c.valor = valorAntes;
        c.numeroParcelas = parcelasAntes;
        c.codigoTipoCobranca = tipoAntes;
        c.descricaoTipoCobranca = descricaoAntes;
        throw;
    }
}

void TPagamentoComposto::addPagamentoEmCrediario(int codCliente, Currency valor, int numParcelas,
                                                 int numDiasVencimento, int codTipoCobranca,
                                                 const QString& descTipoCobranca) {
    // The lambda may capture by reference because definirCrediario runs it before returning.
    definirCrediario(valor, numParcelas, codTipoCobranca, descTipoCobranca,
                     [&] { crediario->gerarParcelas(codCliente, numDiasVencimento); });
}

void TPagamentoComposto::addPagamentoEmCrediario(int codCliente, Currency valor, int numParcelas, int diasVenc1,
                                                 int diasVenc2, int diasVenc3, int diasVenc4, int diasVenc5,
                                                 int diasVenc6, int codTipoCobranca,
                                                 const QString& descTipoCobranca) {
    definirCrediario(valor, numParcelas, codTipoCobranca, descTipoCobranca, [&] {
        crediario->gerarParcelas(codCliente, diasVenc1, diasVenc2, diasVenc3, diasVenc4, diasVenc5, diasVenc6);
    });
}

void TPagamentoComposto::addPagamentoEmCheque(Currency valor) { cheque->valor = valor; }

void TPagamentoComposto::addPagamentoEmCredito(Currency valor) { credito->valor = valor; }

void TPagamentoComposto::addPagamentoEmTransferencia(Currency valor, const QString& contaCorrente,
                                                     const QString& tPag, const QString& participante) {
    // Transfers add up over several calls, where cash, cheque and customer credit are replaced.
    // conta keeps the latest account, while each row keeps its own.
    transferencia->valor += valor;
    transferencia->conta = contaCorrente;
    auto t = std::make_unique<TTransferencia>();
    t->valor = valor;
    // The counter goes on rising after removals, so an id still names the same transfer for
    // removerTransferencia when the positions in the list have changed.
    t->_index = transferencia->proximoIndice++;
    t->_conta = contaCorrente;
    t->tPag = tPag;
    t->participante = participante;
    transferencia->listaTransferencias.Add(std::move(t));
}

// Negative when less was handed over than cash is meant to pay.
Currency TPagamentoComposto::getTrocoEmDinheiro() const { return dinheiro->recebido - dinheiro->valor; }

namespace {

// An amount as the operator reads it: two decimals, or every decimal it has
// when it carries a fraction of a centavo (two figures that differ by one
// must not read the same).
QString reais(Currency valor) {
    return QStringLiteral("R$ ") +
           (valor == valor.arredondada(2) ? decimal::formatarMoeda(valor, true) : decimal::textoSemZeros(valor));
}

QString naoFecha(const QString& soma, Currency valorSoma, const QString& parte, Currency valorParte) {
    return QStringLiteral("%1 %2 e %3 %4: nada foi gravado. Confira os pagamentos.")
        .arg(soma, reais(valorSoma), parte, reais(valorParte));
}

Currency positivoOuZero(Currency c) { return c > Currency() ? c : Currency(); }

// Works for the lists of cheques, transfers, cards and instalments alike; an empty list gives
// zero.
template <typename Lista>
Currency somaDosValores(const Lista& lista) {
    Currency soma;
    for (const auto* item : lista) soma += item->valor;
    return soma;
}

} // namespace

// Returns the first disagreement as a message for the operator, or an empty text when the payment
// may be stored. Comparisons are exact, without tolerance, and a form at zero or below is passed
// over.
QString TPagamentoComposto::motivoParaNaoGravar() const {
    // Each part first: a part whose rows do not add up to it would be
    // written with figures that disagree with one another.
    if (positivoOuZero(cheque->valor) > Currency() && !cheque->cheques.isEmpty()) {
        // Cheques are compared when at least one is listed, so a cheque amount without details
        // passes. The other three forms have no such exception: an amount with an empty list sums
        // to zero and is refused.
        const Currency soma = somaDosValores(cheque->cheques);
        if (soma != cheque->valor)
            return naoFecha(QStringLiteral("Os cheques somam"), soma, QStringLiteral("o pagamento em cheque é de"),
                            cheque->valor);
    }
    if (positivoOuZero(transferencia->valor) > Currency()) {
        const Currency soma = somaDosValores(transferencia->listaTransferencias);
        if (soma != transferencia->valor)
            return naoFecha(QStringLiteral("As transferências somam"), soma,
                            QStringLiteral("o pagamento em transferência é de"), transferencia->valor);
    }
    if (positivoOuZero(crediario->valor) > Currency()) {
        const Currency soma = somaDosValores(crediario->parcelas);
        if (soma != crediario->valor)
            return naoFecha(QStringLiteral("As parcelas do crediário somam"), soma,
                            QStringLiteral("o crediário é de"), crediario->valor);
    }
    if (positivoOuZero(cartao->valor) > Currency()) {
        const Currency soma = somaDosValores(cartao->cartoes);
        if (soma != cartao->valor)
            return naoFecha(QStringLiteral("Os cartões somam"), soma, QStringLiteral("o pagamento em cartão é de"),
                            cartao->valor);
        for (const TCartao* c : cartao->cartoes) {
            // A card without instalments of its own has nothing to compare; its amount is already
            // in the sum above.
            if (c->parcelas.isEmpty()) continue;
            const Currency parcelas = somaDosValores(c->parcelas);
            if (parcelas != c->valor)
                return naoFecha(QStringLiteral("As parcelas do cartão somam"), parcelas,
                                QStringLiteral("o cartão é de"), c->valor);
        }
    }
    // Then the parts the store writes (cash net of the change) against the
    // amount due.
    const Currency soma = positivoOuZero(dinheiro->valor) + positivoOuZero(credito->valor) +
                          positivoOuZero(cheque->valor) + positivoOuZero(transferencia->valor) +
                          positivoOuZero(crediario->valor) + positivoOuZero(cartao->valor);
    if (soma != valorDevido())
        return naoFecha(QStringLiteral("Os pagamentos somam"), soma, QStringLiteral("a venda é de"), valorDevido());
    return QString();
}

// The discount is measured against the goods alone: with a sale of 110.00, accessory charges of
// 10.00 and a discount of 5.00, the base is 100.00 and the result 5. A base of zero gives 0.
Currency TPagamentoComposto::getDescontoPorcentagem(Currency valoresAcessorios) const {
    const Currency base = valor - valoresAcessorios;
    return percentualDe(descontoDevido(), base);
}

// Empties the forms and the discount so that payment can start over; the sale's own valor stays.
// With excluirCartao false, the cards and their total are kept together.
void TPagamentoComposto::excluirFormasDePagamento(bool excluirCartao) {
    valorDesconto = {};
    dinheiro->valor = {};
    dinheiro->recebido = {};
    crediario->esvaziar();
    credito->valor = {};
    credito->listaDeCredito.Clear();
    // Called after the credit's amount and list are emptied, so the callback finds that form
    // already clear; cheques, cards and transfers still hold their values then.
    if (credito->aoEsvaziar) credito->aoEsvaziar();
    cheque->valor = {};
    cheque->cheques.Clear();
    if (excluirCartao) {
        cartao->valor = {};
        cartao->cartoes.Clear();
    }
    transferencia->valor = {};
    transferencia->listaTransferencias.Clear();
    transferencia->conta.clear();
}
