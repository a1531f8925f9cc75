#pragma once
// The payment of the sale in progress: one composite (TPagamentoComposto)
// with one part per tender (cash, store-credit instalments, customer credit,
// cheque, card, transfer or PIX), the discount granted at payment and the two
// flags the payment screen sets for the sale screen. The model holds data,
// does the arithmetic of totals and change, generates the store-credit
// instalments with their due dates and answers whether a date is a business
// day. It writes nothing to the database; it reads a few configuration and
// customer columns on the connection it was given.
//
// There is one live payment at a time: the global `pagamentoComposto`.
// Each part owns its list and the records in it; emptying a list frees them.
//
// Roundings of this unit, each in one place:
//   - arredondarParaMoeda: "rounded to currency", the currency conversion
//     (nearest ten-thousandth, ties to even);
//   - arredondarDuasCasasPar: two decimals, ties to even (store-credit shares);
//   - percentualDe: discount percentages, four places with halves away from
//     zero on the exact decimal value;
//   - card shares and fees: two decimals with halves away from zero on the
//     exact decimal value (Currency::divididaArredondada, arredondada).

#include "core/Objetos.h"
#include "payment/TransacaoCartao.h"
#include "platform/money/Currency.h"

#include <QDate>
#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>

#include <algorithm>
#include <functional>
#include <memory>
#include <optional>
#include <optional>

namespace db {
class Conexao;
}

// --- roundings ------------------------------------------------------------------

// "Rounded to currency": to the nearest ten-thousandth, ties to even.
Currency arredondarParaMoeda(long double valor);
// Two decimals, ties to the even neighbour: the value times 100 rounded to a
// whole number in extended precision, divided by 100, as currency.
Currency arredondarDuasCasasPar(long double valor);
// `parte` as a percentage of `base`, worked out on the exact decimal and
// rounded once to four places with halves away from zero (0 for a base of 0):
// the one rule of every discount percentage shown or given to the items.
Currency percentualDe(Currency parte, Currency base);

// --- what the model reads of the shift and the installation ----------------------

struct TTurnoPagamento {
    QString dataServidor;       // the business date, "dd/mm/yyyy" (TCheque::isAVista)
    QString CNPJ_Emitente;      // the issuer's tax number (due-date type "4")
    // The issuer's due-date type "4" runs by interval (today + d1 + (k-1) * d2):
    // PerfilInstalacao::doisVencimentosPorIntervalo.
    bool doisVencimentosPorIntervalo = false;
    // The maker's help-desk phone of the missing-card message:
    // Instalacao.ini [Suporte] Telefone, empty by default.
    QString telefoneSuporte;
};

// The reader the model asks; by default it reads the open sale screen's shift
// (core/TurnoAberto.h: business date, issuer) and Instalacao.ini of the
// installation folder. Installing another (tests, or nullptr to return to the
// default) returns the previous one.
using LeitorTurnoPagamento = std::function<TTurnoPagamento()>;
LeitorTurnoPagamento definirLeitorTurnoPagamento(LeitorTurnoPagamento leitor);
TTurnoPagamento lerTurnoPagamento();

// --- holidays and business days -----------------------------------------------

// The twelve national holidays of the year: 1 Jan, 21 Apr, 1 May, 7 Sep,
// 12 Oct, 2 Nov, 15 Nov, 25 Dec, Good Friday, Carnival Monday and Tuesday and
// Corpus Christi (Easter by the anonymous Gregorian algorithm).
QList<QDate> getFeriados(int ano);
bool isFeriado(const QDate& data);
// False on Saturday, Sunday and holidays.
bool isDiaUtil(const QDate& data);

// --- records ---------------------------------------------------------------------

class TPagamento {
public:
    Currency valor;
};

// One customer-credit launch used by the credit tender.
class TCredito : public TPagamento {
public:
    QString lancamento;
    QDateTime vencimento;
    QString documento;
    bool usouTotal = false;   // the whole credit of that launch was used
};

// One transfer, deposit or PIX.
class TTransferencia : public TPagamento {
public:
    QString tPag;          // NF-e payment means: "16" deposit, "17" PIX, "18" transfer or wallet
    QString participante;
    int _index = 0;        // handed out once per payment, from 1: the screen's "ID"
    QString _conta;
};

struct TCheque {
    QString numeroBanco;
    QString compensacao;
    QString nomeTitular;
    QString CnpjTitular;
    QString foneTitular;
    QString observacao;
    QString agencia;
    QString numeroConta;
    QString numeroCheque;
    Currency valor;
    QDate data;   // "BOM PARA": the day the cheque may be cashed

    // True when `data` is the business date of the shift.
    bool isAVista() const;
    bool isAVista(const QDate& dataNegocio) const { return data.isValid() && data == dataNegocio; }
};

// A cheque's number as it is compared: kept as text as the CMC7 line gives it
// (six digits, "000777") or as typed (digits only, up to ten), read with the
// blanks around it dropped and, being digits, its leading zeros not
// significant ("777 " is the cheque 000777). A text with anything but digits
// is compared as it stands, without the blanks. The agency and the account
// are read the same way.
QString numeroDoChequeParaComparar(const QString& numero);
// One sheet: the same bank (as a number), agency, account and cheque number,
// each read as above. The same sheet twice in a payment is one cheque counted
// twice.
bool mesmaFolhaDeCheque(const TCheque& a, const TCheque& b);

// --- the six tenders -----------------------------------------------------------

class TPagamentoEmDinheiro : public TPagamento {
public:
    Currency recebido;       // handed over by the customer; change = recebido - valor
    QString numeroRecibo;    // written by the sale store, read by the receipt
};

// The customer's due-date kind as Cliente.dsPublicoPrivado holds it, read the
// one way every reader of the column reads it: trimmed, upper case, and NULL
// or blank (the back-office program may leave it so) as "I", the
// registration's default "Normal (30 dias após a venda)".
QString tipoDeVencimentoDoCliente(const QString& coluna);

// Store credit in instalments.
class TPagamentoEmCrediario : public TPagamento {
public:
    // More instalments than this are refused (the original held the count in
    // a signed byte).
    static constexpr int MAXIMO_PARCELAS = 127;

    explicit TPagamentoEmCrediario(db::Conexao* conexao) : conexao(conexao) {}
    TPagamentoEmCrediario(const TPagamentoEmCrediario&) = delete;
    TPagamentoEmCrediario& operator=(const TPagamentoEmCrediario&) = delete;

    db::Conexao* conexao;            // not owned
    TLista<TParcela> parcelas;       // instalment 1 first
    int codigoTipoCobranca = 0;
    QString descricaoTipoCobranca;
    int numeroParcelas = 0;

    // Back to empty: no amount, count, collection type or instalments.
    void esvaziar();

    // Instalments by the customer's due-date type ("I", "2", "3", "4"),
    // dated from the server's date (read once). numDiasVencimento is the
    // interval of types "I" and "3". An unknown type (an empty one included)
    // throws Excecao and leaves the instalments as they were.
    void gerarParcelas(int codCliente, int numDiasVencimento);
    void gerarParcelas(int codCliente, int numDiasVencimento, const QDate& hoje);
    // Instalments due today + diasVenc k (k = 1..6), then every 30 days after
    // the sixth. codCliente is not used.
    void gerarParcelas(int codCliente, int diasVenc1, int diasVenc2, int diasVenc3, int diasVenc4, int diasVenc5,
                       int diasVenc6);
    void gerarParcelas(const QList<int>& seisPrazos, const QDate& hoje);

    // The customer's due-date type (trimmed, upper case) and day numbers;
    // "I" when it is NULL or blank; "I", 0, 0 when there is no Cliente row.
    QString getTipoVencimento(int cdCliente, int& vencimento1, int& vencimento2) const;
    // Configuracao.Campo_19 of row 1, upper-cased (the installation profile).
    QString getFlagEmpresa() const;
    // Configuracao.campo_8 of the first row (the company's activity branch).
    QString getRamoAtividade() const;

    // The due dates of one generation (pure; exposed for the store-credit
    // dialog and the tests). Throw Excecao for an unknown type.
    static QList<QDate> datasPorTipoDeCliente(const QString& tipo, int d1, int d2, int numDiasVencimento,
                                              int n, const QDate& hoje, int prazoMinimo,
                                              const TTurnoPagamento& turno);
    static QList<QDate> datasPorPrazos(const QList<int>& seisPrazos, int n, const QDate& hoje);
    // Why `valor` cannot be split into that many instalments of at least
    // 0,01 each (with the most it can be split into); empty when it can, or
    // when there is nothing to split.
    static QString motivoSemDivisao(Currency valor, int numeroParcelas);

private:
    QDateTime getDataServidor() const;
    int getPrazoMinimo() const;   // Configuracao.campo_12; 5 when 0 or NULL
    // Replaces the instalments: the shares of `valor` (ties to even; the
    // rounding remainder a cent each from the first on) on the given dates.
    // Throws Excecao (motivoSemDivisao) when `valor` has fewer cents than
    // there are instalments.
    void montarParcelas(const QList<QDate>& datas);
};

class TPagamentoEmCredito : public TPagamento {
public:
    TLista<TCredito> listaDeCredito;
    // Runs when excluirFormasDePagamento empties the part: whatever was kept
    // beside the entries (the sale screen's referenced launches) goes too.
    std::function<void()> aoEsvaziar;
};

class TPagamentoEmCheque : public TPagamento {
public:
    TLista<TCheque> cheques;   // empty when the plain cheque dialog only records an amount

    // Removes every cheque with that number (exact text); `valor` stays as it is.
    // True when one was removed.
    // Removes every cheque of that number (numeroDoChequeParaComparar: "777"
    // removes 000777); true when one went. The tender's value is the caller's.
    bool removerCheque(const QString& numeroDoCheque);
};

class TPagamentoEmCartao : public TPagamento {
public:
    // The card company a TEF card of a network no card company answers to
    // is booked under.
    static constexpr int CODIGO_CARTAO_REDE_DESCONHECIDA = 7;
    // More instalments than this in a TEF response are not a count.
    static constexpr int MAXIMO_PARCELAS_TEF = 99;

    explicit TPagamentoEmCartao(db::Conexao* conexao) : conexao(conexao) {}
    TPagamentoEmCartao(const TPagamentoEmCartao&) = delete;
    TPagamentoEmCartao& operator=(const TPagamentoEmCartao&) = delete;

    db::Conexao* conexao;   // not owned
    QString pastaRequisicao = QStringLiteral("C:\\TEF_DIAL\\Req\\");
    QString pastaResposta = QStringLiteral("C:\\TEF_DIAL\\Resp\\");
    QString pastaRequisicaoBanese = QStringLiteral("C:\\Bcard\\Req\\");
    QString pastaRespostaBanese = QStringLiteral("C:\\Bcard\\Resp\\");
    // Where a card whose CNF reached the client is kept until its voucher is
    // printed (guardarComprovantePorImprimir, payment/AdmTef.h); empty: not
    // kept (the caller prints at once, or the card goes with a stored sale).
    QString arquivoComprovantesPorImprimir;
    TLista<TCartao> cartoes;   // `valor` is the sum of their amounts

    // Removes the card at indice (from 0), taken on a stand-alone terminal,
    // and subtracts its amount; an index outside the list throws Excecao.
    void cancelarCartao(int indice);

    // ---- the TEF Dial client (payment/TefDial.cpp) ----
    // Why the last request did not reach the client (no transaction number,
    // a request still pending); empty when it did or the client was silent.
    QString mensagemTef;
    // CRT for the amount `valor` and the sale number; true when the client
    // acknowledged it. `identificador` is the request's number. The amount
    // goes as its cents ("0.00" without the comma: 25,90 is "2590"),
    // written from the exact decimal.
    bool requisitarTEF(const QString& lancamento, Currency valor, QString& identificador);
    // The same for an amount typed as text ("25,90"), read on its digits;
    // a text that is no amount sends nothing (false, `mensagemTef` says why).
    bool requisitarTEF(const QString& lancamento, const QString& valor, QString& identificador);
    // Waits for and reads the response to `identificador`; true when approved
    // and the card was appended (and counted in `valor`). Every value is
    // checked first: a response the till cannot read (a line without a field
    // number, an amount that is not cents or above the one asked, a signed
    // count, no final line) or an approval it cannot record is not confirmed
    // (NCN) and `msgAoOperador` says why. Nothing is thrown.
    bool pagamentoAutorizado(const QString& identificador, QString& msgAoOperador, QString& msgAoCliente,
                             int& numLinhasComprovante, int numParcelas, const QString& nomeCartao = {},
                             int codigoCartao = 0, const QString& tipoPagamento = {});
    // CNF of the last card; true when acknowledged (the card is then
    // `confirmado`). Otherwise `mensagem` says why. A CNF that could not be
    // handed to the client at all (a request pending, the folder not
    // writable) leaves the approval to be undone before the next request:
    // the card leaves the tender (and `valor`).
    bool confirmarPagamento(QString* mensagem = nullptr);
    // Undoes the cards of that identifier (CNC + CNF when confirmed, NCN
    // otherwise). A card leaves the tender (and `valor`) only once the client
    // acknowledged its undoing; otherwise it stays, and the operator message
    // says so.
    bool cancelarCartao(const QString& identificador, QString& mensagemAoOperador, QString& mensagemAoCliente);
    // The next request number (Sequencial.nrTef, own transaction under the
    // counter's lock; 1 after 10000). Throws Excecao with the reason.
    static int proximoIdentificadorTEF(db::Conexao& conexao);
    // Deletes the files of both TEF Dial folders and, with 1, the Banese ones.
    void limparPastasTEF(int incluirBanese);
    // A payment reply still in the response folder was never read (its wait
    // ran out, or the till stopped first): an approval there charged a card
    // no tender holds. The client is told not to confirm it (NCN with the
    // reply's values) and the reply goes. False, with `mensagemTef` set and
    // the reply kept, when the client did not take the NCN. A phone top-up
    // whose CNF the client has not taken is settled first
    // (retomarRecargaPendente): while it waits, false too.
    bool desfazerRespostaNaoLida();
    // One line per approval desfazerRespostaNaoLida undid, for the operator.
    QStringList aprovacoesDesfeitas;
    // Waits for the response to `identificador`; false when the wait ran out
    // or the operator gave up.
    bool aguardarResposta(const QString& identificador);
    // Copies the response (origin 0) or writes the converted Banese answer
    // (origin 1) to the next free "Resposta.N" of the response folder; the
    // response itself is set aside until the CNF goes (confirmarPagamento).
    void guardarArquivoResposta(int origem, QString& nomeArquivo);
    bool requisitarCancelamento(TCartao& cartao, QString& mensagem);
    bool lerRespostaCancelamento(TCartao& cartao, QString& msgAoOperador, QString& msgAoCliente);
    bool confirmarCancelamento(TCartao& cartao, QString& mensagem);
    bool naoConfirmarPagamento(TCartao& cartao, QString& mensagem);
    // The server's moment, read once per card: the card's date and its
    // instalments' base are both taken from it.
    QDateTime lerDataHoraServidor();
    // Called after each read of the server's moment (tests move the
    // server's clock there).
    std::function<void()> aposLerMomentoDoServidor;

    // ---- the Banese card module (payment/TefBanese.cpp) ----
    // The Banese question for the amount `valor` (perguntaPagamentoBanese).
    bool requisitarTEFBanese(const QString& lancamento, Currency valor, QString& identificador);
    // Waits for the module's answer; false when the wait ran out or the
    // operator gave up.
    bool chegouRespostaTEFBamese();
    bool pagamentoAutorizadoBanese(const QString& identificador, QString& msgAoOperador, QString& msgAoCliente,
                                   int& numLinhasComprovante, int numParcelas, const QString& nomeCartao,
                                   int codigoCartao, const QString& tipoPagamento, Currency valorCartao);
    // Removes the first Banese card of that identifier and amount.
    bool cancelamentoAutorizadoBanese(const QString& identificador, Currency valor);

private:
    // The converted Banese voucher waiting for guardarArquivoResposta(1).
    QStringList respostaBaneseConvertida_;
    // The amount of the last CRT, in cents, until its response is read.
    std::optional<qint64> centavosPedidos_;
};

class TPagamentoEmTransferencia : public TPagamento {
public:
    TLista<TTransferencia> listaTransferencias;
    Currency recebido;   // never written
    QString conta;       // the account of the last transfer added
    // The number the next transfer takes: numbers are handed out once per
    // payment, so a removal never makes two transfers share one.
    int proximoIndice = 1;

    // Removes the transfer with that _index and subtracts its amount. The
    // numbers of the others are kept. True when one was removed.
    bool removerTransferencia(int idTransf);
};

// --- the composite ------------------------------------------------------------

class TPagamentoComposto : public TPagamento {
public:
    // The original's `novo`: the six parts, empty; conexao is not owned.
    explicit TPagamentoComposto(db::Conexao* conexao);
    TPagamentoComposto(const TPagamentoComposto&) = delete;
    TPagamentoComposto& operator=(const TPagamentoComposto&) = delete;

    // valor: the sale's amount before the discount taken at payment.
    db::Conexao* conexao;
    Currency valorDesconto;   // negative for a surcharge; amount due = valorDevido()
    // The percentage the operator typed in the percentage dialog (four
    // decimals), the items are priced with as typed: the percentage worked
    // back from the rounded discount (5,0036 for a typed 5) is not it.
    // Empty when the discount did not come from that dialog.
    std::optional<Currency> percentualDigitado;
    std::unique_ptr<TPagamentoEmDinheiro> dinheiro;
    std::unique_ptr<TPagamentoEmCrediario> crediario;
    std::unique_ptr<TPagamentoEmCredito> credito;
    std::unique_ptr<TPagamentoEmCheque> cheque;
    std::unique_ptr<TPagamentoEmCartao> cartao;
    std::unique_ptr<TPagamentoEmTransferencia> transferencia;
    bool confirmado = false;
    bool imprimirRecibo = false;
    // The part of the note this payment does not charge, found when a new
    // total is typed (the note's total without its discount less `valor`):
    // on an NF-e the freight the issuer pays and the ISS the customer
    // retains, which the sale screen takes off the amount it hands over.
    // It stays out of the amount due, and out of what the discount is
    // spread over.
    Currency foraDoPagamento;
    // What of the amount due the discount is not spread over (and a new
    // total must stay above): the lines that take no discount and the
    // note's expenses, less the part left out of the payment.
    Currency semDescontoNoPagamento(Currency acessorios, Currency produtosSemDesconto) const {
        return acessorios + produtosSemDesconto - foraDoPagamento;
    }

    // The amount tendered so far: the six parts.
    Currency montante() const;
    // Cash + credit + cheque + transfer.
    Currency valorPagoAvista() const;
    // valor - (credit + cheque + card + store credit); transfers are not subtracted.
    Currency valorPagoMenosDinheiro() const;
    // The amount due: valor - valorDesconto rounded once to the cent on the
    // exact decimal, halves away from zero. A sale is charged in centavos
    // (the terminal apart from the till takes no fraction, the change is
    // counted in coins), so a new total typed with three decimals or a value
    // taken off a fraction of a centavo is due at the cent: the one place the
    // amount due is rounded; every figure of the screen is read from it.
    Currency valorDevido() const { return (valor - valorDesconto).arredondada(2); }
    // The discount that amount leaves, valor - valorDevido(): what the
    // screen shows and the items are re-priced by (Subtotal less it is the
    // Total shown).
    Currency descontoDevido() const { return valor - valorDevido(); }
    // The surcharge that amount carries (a negative discount), else 0.
    Currency acrescimoDevido() const { return std::max(-descontoDevido(), Currency()); }
    // What is still due: valorDevido - montante.
    Currency valorAPagar() const { return valorDevido() - montante(); }
    // What a tender's dialog may take when the tender already holds
    // `daForma`: its own part counts as free. A refused amount is answered
    // with this, so the suggestion is one the dialog itself accepts.
    Currency restanteParaForma(Currency daForma) const { return valorAPagar() + daForma; }
    // A tender's amount as typed, except the remainder as the screen shows
    // it (to the cent): that one is the remainder itself, so an amount due
    // with fractions of a centavo is paid by the value the dialog offers and
    // keeps on leaving its field. Any other amount is taken as typed.
    Currency valorDaForma(Currency digitado, Currency daForma) const;

    // Replaces the cash part: its amount and what the customer handed over.
    void addPagamentoEmDinheiro(Currency valor, Currency trocoPara);
    // Store credit by the customer's due-date type. With valor <= 0 the part
    // is emptied. A count above MAXIMO_PARCELAS or a customer with an unknown
    // due-date type throws Excecao and leaves the part as it was.
    void addPagamentoEmCrediario(int codCliente, Currency valor, int numParcelas, int numDiasVencimento,
                                 int codTipoCobranca, const QString& descTipoCobranca);
    // Store credit with six day offsets.
    void addPagamentoEmCrediario(int codCliente, Currency valor, int numParcelas, int diasVenc1, int diasVenc2,
                                 int diasVenc3, int diasVenc4, int diasVenc5, int diasVenc6, int codTipoCobranca,
                                 const QString& descTipoCobranca);
    void addPagamentoEmCheque(Currency valor);    // replaces
    void addPagamentoEmCredito(Currency valor);   // replaces
    // Adds a transfer (the amounts accumulate) and remembers its account.
    void addPagamentoEmTransferencia(Currency valor, const QString& contaCorrente, const QString& tPag,
                                     const QString& participante);

    // Change in cash: recebido - valor of the cash part.
    Currency getTrocoEmDinheiro() const;
    // descontoDevido as a percentage of (valor - valoresAcessorios), by
    // percentualDe (four places, halves away from zero); 0 when that is 0.
    Currency getDescontoPorcentagem(Currency valoresAcessorios) const;

    // Empties the tenders for a new discount: valorDesconto 0 and every part
    // back to nothing, with its lists (credits, cheques, transfers and the
    // transfer account too); the cards only when excluirCartao.
    void excluirFormasDePagamento(bool excluirCartao);

    // Why these tenders cannot be stored as they stand (empty: they can).
    // The store writes each part from its rows (a till row per cheque and per
    // transfer, an instalment per crediário share and per card share), and
    // skips a part that is not positive: the rows of each part must add up
    // to the part, and the parts written to the amount due (valorDevido),
    // to the cent on the exact decimal. The texts name both figures and say
    // that nothing was written.
    QString motivoParaNaoGravar() const;

private:
    // Sets the store-credit part and runs `gerar`; restores the part when it throws.
    void definirCrediario(Currency valor, int numParcelas, int codTipoCobranca, const QString& descTipoCobranca,
                          const std::function<void()>& gerar);
};

// The payment of the sale in progress (absent between sales).
extern std::unique_ptr<TPagamentoComposto> pagamentoComposto;
