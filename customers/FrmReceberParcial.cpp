/*
 * Lets an operator settle a customer's open instalments: choose the customer, tick instalments or
 * type an amount, spread it over the tenders and store it as one database operation. The exit
 * handlers of the fields keep selection, amount and tenders in step; F2 then checks them, copies
 * the screen into a TDadosBaixa and hands it to TBaixaParcelas. A plan file is written just before
 * the COMMIT, so a lost answer or a stop can be resolved later under the same operation key.
 * Cheques, card part and receipt follow the commit in that order, and each is marked in the plan.
 * While emDuvida_ holds a settlement, the form takes no other work.
 */
#include "customers/FrmReceberParcial.h"
#include "customers/CodigoDigitado.h"
#include "customers/LancamentoDigitado.h"

#include "core/AgenciaBancaria.h"
#include "core/DAOEndereco.h"
#include "core/DAOTelefone.h"
#include "core/FrmVerificarPermissao.h"
#include "core/Funcoes.h"
#include "core/PassosDepoisDoCommit.h"
#include "core/FuncoesConsulta.h"
#include "core/PartesLancamento.h"
#include "core/Permissoes.h"
#include "core/TeclaEnter.h"
#include "payment/CadCheque.h"
#include "platform/Excecao.h"
#include "platform/db/Query.h"
#include "platform/money/TextoDecimal.h"
#include "platform/ui/CampoData.h"
#include "platform/ui/Mensagem.h"
#include "platform/ui/PortaoDeEntrada.h"
#include "platform/db/LinhaConfiguracao.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QFocusEvent>
#include <QFontDatabase>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QJsonArray>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QTimer>
#include <QListWidget>
#include <QLoggingCategory>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

// The form in use. The constructor sets it and the destructor clears it only when it still points
// to the form being destroyed, so a newer form is not lost when an older one goes.
TFrmReceberParcial* FrmReceberParcial = nullptr;

namespace {

// Failures after the commit are logged here with the receipt number: by then the settlement is
// stored and can't be reported as a failed store.
Q_LOGGING_CATEGORY(logBaixa, "kelv.baixa")

const QString ZERO = QStringLiteral("0,00");

// The amount of an edit's text; nullopt when it is no number.
std::optional<Currency> lerValor(const QString& texto) {
    // A blank field is a zero amount, not an error; only a text that neither parser reads gives
    // nullopt. Callers rely on that difference to refuse "35,800,00" while taking an empty field
    // as 0,00.
    const QString t = texto.trimmed();
    if (t.isEmpty()) return Currency();
    // The decimal parser goes first so that an ordinary amount never passes through a double; the
    // floating-point reading serves only the texts that Currency::deTexto refuses.
    if (auto c = Currency::deTexto(t)) return c;
    bool ok = false;
    const double d = textoParaFloat(t, &ok);
    if (!ok) return std::nullopt;
    return Currency::deDouble(d);
}

// The same at the cent, rounded once on the typed digits: 60,00495 is 60,00
// (never 60,0050 first and then 60,01).
std::optional<Currency> lerValorNoCentavo(const QString& texto) {
    // The rounding works on the digits as typed, before any conversion to Currency. Converting
    // first could round 60,00495 to 60,0050 at four places, and the second rounding would then
    // give 60,01 instead of 60,00.
    const QString t = texto.trimmed();
    if (t.isEmpty()) return Currency();
    if (const std::optional<QString> centavos = decimal::arredondarTexto(QString(t).replace(u',', u'.'), 2))
        if (const std::optional<Currency> c = Currency::deTexto(*centavos)) return c;
    // Reached when the text could not be rounded digit by digit. The general reader decides
    // whether it is an amount at all, and its result is brought to two decimals, so the caller
    // gets cents on both paths.
    const std::optional<Currency> lido = lerValor(t);
    return lido ? std::optional<Currency>(lido->arredondada(2)) : std::nullopt;
}

// Unreadable text counts as zero here, without a message. That is acceptable only because the exit
// handlers pass a field through reescrever first, which tells the operator and replaces such text;
// a new amount field must go through it too.
Currency valorOuZero(const QLineEdit* e) { return lerValor(e->text()).value_or(Currency()); }

// Builds an amount field that starts at 0,00. Ten characters leave room for 9999999,99 when it is
// written without thousands marks.
QLineEdit* valor(QWidget* pai, const char* nome, const QString& dica) {
    auto* e = new QLineEdit(ZERO, pai);
    e->setObjectName(QString::fromLatin1(nome));
    e->setMaxLength(10);
    e->setAlignment(Qt::AlignRight);
    e->setToolTip(dica);
    return e;
}

// Builds a field that only shows data of the customer: it is disabled, so it takes no focus and no
// typing. A tamanho of 0 leaves the widget's own length limit in place.
QLineEdit* exibicao(QWidget* pai, const char* nome, int tamanho = 0) {
    auto* e = new QLineEdit(pai);
    e->setObjectName(QString::fromLatin1(nome));
    if (tamanho > 0) e->setMaxLength(tamanho);
    e->setEnabled(false);
    return e;
}

// The box with Enter-as-Tab off around it, as the screen's own checks do.
template <class F>
auto semEnterComoTab(F f) {
    // Enter-as-Tab is turned back on only if it was on at entry. Calls can therefore nest: an
    // inner box opened while an outer caller has it off does not switch it on too early. The
    // function passed in must return a value, since the result is held until the state is
    // restored.
    const bool ativo = processaMsgAtivo();
    NaoProcessaMsg();
    auto r = f();
    if (ativo) ProcessaMsg();
    return r;
}

// A handler that reaches the database: its failure (the server out of
// reach) is told, never thrown through Qt's event loop; the screen stays as
// it was.
void dizendoAFalha(const std::function<void()>& f) {
    try {
        f();
    } catch (const std::exception& e) {
        ui::erro(mensagemDe(e));
    }
}

void aviso(const QString& texto, const QString& titulo = QStringLiteral("Aviso")) {
    semEnterComoTab([&] { return ui::mostrar({texto, titulo, ui::Icone::Informacao, ui::Botoes::Ok, ui::Resposta::Ok}); });
}

// --- a settlement in doubt, kept in the till's folder ------------------------------------------

QString dinheiro(Currency c) { return c.formatar(4); }
// Amounts travel in the file as text with four decimals, not as JSON numbers, which are doubles. A
// missing or unreadable entry reads as zero rather than failing the whole file.
Currency dinheiroDe(const QJsonValue& v) { return Currency::deTexto(v.toString()).value_or(Currency()); }
QString dia(const QDate& d) { return d.toString(Qt::ISODate); }
// Dates are kept as yyyy-MM-dd, independent of the display format. A missing or broken entry gives
// an invalid QDate, not today's date.
QDate diaDe(const QJsonValue& v) { return QDate::fromString(v.toString(), Qt::ISODate); }

// What the steps after the commit read of the settlement (the cheques, the
// card part, the receipt).
QJsonObject emJson(const TDadosBaixa& d, const TResultadoBaixa& r) {
    // Writes only what the steps after the commit need, not the whole settlement: account, shift
    // and operator are left out. A value that a later step starts to read must be added both here
    // and in deJson, or it will be empty after a restart.
    QJsonObject o;
    o.insert(QStringLiteral("cdPessoa"), d.cdPessoa);
    o.insert(QStringLiteral("textoCliente"), d.textoCliente);
    o.insert(QStringLiteral("dataBaixa"), dia(d.dataBaixa));
    o.insert(QStringLiteral("dataNegocio"), dia(d.dataNegocio));
    o.insert(QStringLiteral("obs"), d.obs);
    o.insert(QStringLiteral("valorBaixa"), dinheiro(d.valorBaixa));
    o.insert(QStringLiteral("acrescimo"), dinheiro(d.acrescimo));
    o.insert(QStringLiteral("selecao"), dinheiro(d.selecao));
    o.insert(QStringLiteral("modoDesconto"), d.modoDesconto);
    const TRecebimentoBaixa& t = d.recebido;
    // The tenders are stored by position, without names. This order must stay the same as the
    // pointer array in deJson; swapping two entries in one place only would bring, say, a PIX
    // amount back as a card amount and run the wrong step.
    QJsonArray tenders;
    for (Currency c : {t.dinheiro, t.chequeVista, t.chequePrazo, t.deposito, t.credito, t.boleto, t.transferencia, t.pix,
                       t.cartao})
        tenders.append(dinheiro(c));
    o.insert(QStringLiteral("recebido"), tenders);
    // Only the balances of the ticked instalments are kept. Their entry and document numbers are
    // not, so instalments restored from the file can't be matched against a fresh list.
    QJsonArray parcelas;
    for (const TParcelaAberta& p : d.parcelas)
        if (p.marcada) parcelas.append(dinheiro(p.saldo));
    o.insert(QStringLiteral("marcadas"), parcelas);
    o.insert(QStringLiteral("numeroDoRecibo"), r.numeroDoRecibo);
    o.insert(QStringLiteral("lancamentoDaParcela"), r.lancamentoDaParcela);
    o.insert(QStringLiteral("statusDaParcela"), r.statusDaParcela);
    o.insert(QStringLiteral("mensagemRestante"), r.mensagemRestante);
    o.insert(QStringLiteral("auxiliarAcrescimo"), dinheiro(r.auxiliarAcrescimo));
    return o;
}

// The inverse of emJson. Keys that are absent leave empty texts, zeros or false. The instalments
// are appended, so d has to come in without any.
void deJson(const QJsonObject& o, TDadosBaixa& d, TResultadoBaixa& r) {
    d.cdPessoa = o.value(QStringLiteral("cdPessoa")).toInt();
    d.textoCliente = o.value(QStringLiteral("textoCliente")).toString();
    d.dataBaixa = diaDe(o.value(QStringLiteral("dataBaixa")));
    d.dataNegocio = diaDe(o.value(QStringLiteral("dataNegocio")));
    d.obs = o.value(QStringLiteral("obs")).toString();
    d.valorBaixa = dinheiroDe(o.value(QStringLiteral("valorBaixa")));
    d.acrescimo = dinheiroDe(o.value(QStringLiteral("acrescimo")));
    d.selecao = dinheiroDe(o.value(QStringLiteral("selecao")));
    d.modoDesconto = o.value(QStringLiteral("modoDesconto")).toBool();
    const QJsonArray t = o.value(QStringLiteral("recebido")).toArray();
    TRecebimentoBaixa& x = d.recebido;
    // Same order as the array written by emJson. The loop stops at the shorter of the two, so a
    // file with fewer amounts leaves the remaining tenders as they were instead of reading past
    // the end.
    Currency* tenders[] = {&x.dinheiro, &x.chequeVista, &x.chequePrazo, &x.deposito, &x.credito,
                           &x.boleto,   &x.transferencia, &x.pix,       &x.cartao};
    for (int i = 0; i < static_cast<int>(std::size(tenders)) && i < t.size(); ++i) *tenders[i] = dinheiroDe(t.at(i));
    for (const QJsonValue& v : o.value(QStringLiteral("marcadas")).toArray()) {
        TParcelaAberta p;
        p.saldo = dinheiroDe(v);
        p.marcada = true;
        d.parcelas.push_back(p);
    }
    r.numeroDoRecibo = o.value(QStringLiteral("numeroDoRecibo")).toString();
    r.lancamentoDaParcela = o.value(QStringLiteral("lancamentoDaParcela")).toString();
    r.statusDaParcela = o.value(QStringLiteral("statusDaParcela")).toString();
    r.mensagemRestante = o.value(QStringLiteral("mensagemRestante")).toString();
    r.auxiliarAcrescimo = dinheiroDe(o.value(QStringLiteral("auxiliarAcrescimo")));
}

// "a baixa de R$ 60,00 do cliente 5"
QString aBaixa(const TDadosBaixa& d) {
    // Names the settlement by what the customer paid, surcharge included: 60,00 with an acréscimo
    // of 2,50 is told as R$ 62,50, which matches the sum of the tenders.
    return QStringLiteral("a baixa de R$ ") + decimal::formatarMoeda(d.valorBaixa + d.acrescimo, true) +
           QStringLiteral(" do cliente ") + QString::number(d.cdPessoa);
}

// What follows the commit of a settlement (core/PassosDepoisDoCommit.h), in
// this order; the cheques and the card part carry keys of their own.
const QString PASSO_CHEQUES = QStringLiteral("cheques");
// The step names are also part of what is written to disk, as in "chave_cartao". Renaming one
// would cut a file already kept from its steps and keys.
const QString PASSO_CARTAO = QStringLiteral("cartao");
const QString PASSO_RECIBO = QStringLiteral("recibo");

// A step's own operation, as kept in the settlement's file.
db::Operacao operacaoDoPasso(const QJsonObject& dados, const QString& passo, int caixa) {
    // Rebuilds the operation from the key in the file instead of creating a new one, so a step
    // tried again after a restart can be recognised as already stored. Call it only for the
    // cheques or the card: any other name gets the type CHEQUES, and the receipt has no key.
    db::Operacao op;
    op.chave = dados.value(QStringLiteral("chave_") + passo).toString();
    op.tipo = passo == PASSO_CARTAO ? QStringLiteral("RECEBIVEL") : QStringLiteral("CHEQUES");
    op.referencia = dados.value(QStringLiteral("lancamentoDaParcela")).toString().left(12);
    op.caixa = caixa;
    return op;
}

// The steps a settlement has: the cheques and the card part when it has them,
// the receipt always.
QStringList passosDaBaixa(const TDadosBaixa& d) {
    // The list order is the running order. A settlement of 40,00 in cash and 20,00 by card gives
    // "cartao", "recibo"; one paid wholly in cash gives just "recibo".
    QStringList passos;
    if (d.recebido.cheques() > Currency()) passos << PASSO_CHEQUES;
    if (d.recebido.cartao > Currency()) passos << PASSO_CARTAO;
    return passos << PASSO_RECIBO;
}

// How the operator reads a step that is done again.
QString nomeDoPasso(const QString& passo) {
    if (passo == PASSO_CHEQUES) return QStringLiteral("o registro dos cheques");
    if (passo == PASSO_CARTAO) return QStringLiteral("o lançamento do cartão");
    return QStringLiteral("o recibo");
}

} // namespace

// --- what follows the store, while the other screens are missing ----------------------------

void TPosBaixaPendente::imprimirRecibo(const TResultadoBaixa& resultado, const TDadosBaixa&, bool quarentaColunas,
                                       bool) {
    qCInfo(logBaixa) << "Recibo" << resultado.numeroDoRecibo << (quarentaColunas ? "40 colunas" : "A4")
                     << "não impresso: impressão de recibos de baixa indisponível nesta versão.";
}

// Answers NaoGravado, which makes depoisDaGravacao count the card part among the steps not done,
// so the amount is reported as pending and not as launched.
SituacaoRecebivel TPosBaixaPendente::lancarCartao(Currency valor, const QString& lancamento, int cdCliente,
                                                  const QDate&, const db::Operacao&,
                                                  const std::function<bool(const db::Operacao&)>&) {
    qCWarning(logBaixa) << "Recebimento em cartão pendente: valor" << valor.formatar(2) << "lançamento" << lancamento
                        << "cliente" << cdCliente;
    return SituacaoRecebivel::NaoGravado;
}

// The false tells BtnJurosClick that no balance changed, so the list and its ticks stay as they
// are.
bool TPosBaixaPendente::calcularJuros(QWidget*) {
    ui::informacao(QStringLiteral("Rotina não disponível nesta versão."), QStringLiteral("Aviso"));
    return false;
}

// --- the form ------------------------------------------------------------------------------

TFrmReceberParcial::TFrmReceberParcial(TContextoBaixa contexto, QWidget* pai)
    : QDialog(pai), ctx_(std::move(contexto)) {
    // Checked before any widget or query exists: the rest of the form dereferences ctx_.conexao
    // without testing it again.
    if (!ctx_.conexao) throw Excecao(QStringLiteral("Sem conexão com o banco de dados."));
    // The fallback is a member of this form, so the pointer put in the context is valid for as
    // long as the form lives and must not be kept beyond it.
    if (!ctx_.posBaixa) ctx_.posBaixa = &posPendente_;
    setObjectName(QStringLiteral("FrmReceberParcial"));
    setWindowTitle(QStringLiteral("Baixa de documentos"));
    // The widgets have to exist before the gate below is set up, because it releases the confirm
    // and exit buttons and their actions by pointer.
    montarTela();
    // While a settlement is in doubt no input reaches the form or what it
    // opens, save F2 (the look-up) and the ways out (the file keeps it).
    auto* portao = new ui::TPortaoDeEntrada(
        this, [this] { return emDuvida_.has_value(); }, [this] { recusadoEmDuvida(); });
    for (QObject* porta : std::initializer_list<QObject*>{BtnConfirmar, Confirmar1, BtnCancelar, Sair1})
        portao->liberar(porta);
    FrmReceberParcial = this;
    FormCreate();
    // A settlement left in doubt (by this form or by the program before
    // it stopped) is settled before anything else.
    // So is one whose steps after the commit a stop interrupted: they are
    // finished now, each once.
    if (std::optional<TPlanoDepoisDoCommit> p = lerPlano(arquivoEmDuvida())) {
        // Rebuilds the interrupted settlement from its file. The two print choices default to true
        // when the file has no entry for them, the same state in which the check boxes start.
        TBaixaEmDuvida b;
        deJson(p->escrita.dados, b.dados, b.resultado);
        b.imprimir = p->escrita.dados.value(QStringLiteral("imprimir")).toBool(true);
        b.imprimirRestante = p->escrita.dados.value(QStringLiteral("imprimirRestante")).toBool(true);
        // A file from before the steps were kept in it: every step is still to do.
        if (p->passos.isEmpty()) p->passos = passosDaBaixa(b.dados);
        // The plan is moved only after its data and steps have been read from it, and emDuvida_ is
        // filled before resolverEmDuvida is called, which dereferences it without a test.
        b.plano = std::move(*p);
        emDuvida_ = std::move(b);
        // The true marks a resolution made while the form is being built. In that case the form is
        // not closed by accept(), and steps already stored are looked up before any of them is
        // run.
        resolverEmDuvida(db::prazoDaConsulta(*ctx_.conexao), true);
    }
}

TFrmReceberParcial::~TFrmReceberParcial() {
    if (FrmReceberParcial == this) FrmReceberParcial = nullptr;
}

// Creates the widgets, lays them out, then connects them. It reads nothing from the database;
// lists and date come from FormCreate, so a handler connected here must cope with empty lists
// until then.
void TFrmReceberParcial::montarTela() {
    auto* grade = new QGridLayout;
    Label1 = new QLabel(QStringLiteral("Código"), this);
    EdtCdCliente = new QLineEdit(this);
    EdtCdCliente->setObjectName(QStringLiteral("EdtCdCliente"));
    instalarFiltroTecla(EdtCdCliente, filtrarTeclaNumero);
    CbxCliente = new QComboBox(this);
    CbxCliente->setObjectName(QStringLiteral("CbxCliente"));
    CbxCliente->setEditable(true);
    // Text typed in the box must not become an entry: the entries carry the customer code after a
    // "|", and codigoDoCliente reads it from there.
    CbxCliente->setInsertPolicy(QComboBox::NoInsert);
    CbxCliente->setToolTip(QStringLiteral("NOME DO CLIENTE PARA ESTE ORÇAMENTO"));
    EdtSomaCheque = valor(this, "EdtSomaCheque", QStringLiteral("Soma das parcelas selecionadas"));
    // Shows the sum of the ticked instalments and is normally not typed in. habilitarDesconto
    // enables it, and its value then becomes the discounted selection.
    EdtSomaCheque->setEnabled(false);
    EdtTotal = valor(this, "EdtTotal", QStringLiteral("Soma das parcelas selecionadas"));
    EdtTotal->setEnabled(false);
    EdtBaixa = valor(this, "EdtBaixa", QStringLiteral("Digite aqui o valor para baixa dos documentos"));
    DtBaixas = new TCampoData(this);
    DtBaixas->setObjectName(QStringLiteral("DtBaixas"));
    DtBaixas->setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
    DtBaixas->setCalendarPopup(true);
    DtBaixas->setToolTip(QStringLiteral("Data em que o título foi pago ou recebido"));
    EdtAcrescimo = valor(this, "EdtAcrescimo",
                         QStringLiteral("Valor do acréscimo. É preciso selecionar pelo menos uma parcela.\r\nO valor "
                                        "do acréscimo será creditado sempre na 1º parcela."));
    CbImprime = new QCheckBox(QStringLiteral("&Imprime Recibo"), this);
    CbImprime->setObjectName(QStringLiteral("CbImprime"));
    CbImprime->setChecked(true);
    CheckBox1 = new QCheckBox(QStringLiteral("Imprime Restant&e"), this);
    CheckBox1->setObjectName(QStringLiteral("CheckBox1"));
    CheckBox1->setChecked(true);

    auto* gbValores = new QGroupBox(QStringLiteral("Dados do recebimento"), this);
    gbValores->setObjectName(QStringLiteral("GBValores"));
    auto* gv = new QGridLayout(gbValores);
    EdtDinheiro = valor(gbValores, "EdtDinheiro", QStringLiteral("Entre com o valor em dinheiro recebido nesta baixa"));
    EdtBoleto = valor(gbValores, "EdtBoleto", QStringLiteral("Para pagamento com duplicata em banco ou boleto bancário."));
    edtTransf = valor(gbValores, "edtTransf", QStringLiteral("Para pagamento feito com transferência bancária."));
    edtPix = valor(gbValores, "edtPix", QStringLiteral("Para pagamento feito com PIX."));
    EdtDeposito = valor(gbValores, "EdtDeposito", QStringLiteral("Para pagamento feito com depósito em conta"));
    EdtChequeV = valor(gbValores, "EdtChequeV", QStringLiteral("Entre com o valor em cheques a vista para esta baixa"));
    EdtChequeP = valor(gbValores, "EdtChequeP", QStringLiteral("Entre com o valor em cheques a prazo para esta baixa"));
    EdtCredito = valor(gbValores, "EdtCredito", QStringLiteral("Usado para pagamento com crédito"));
    edtCartao = valor(gbValores, "edtCartao", QStringLiteral("Entre com o valor do cartão para essa baixa"));
    EdtObs = new QLineEdit(gbValores);
    EdtObs->setObjectName(QStringLiteral("EdtObs"));
    EdtObs->setMaxLength(200);
    EdtObs->setToolTip(QStringLiteral("Observação para o recibo"));
    CbnmBanco = new QComboBox(gbValores);
    CbnmBanco->setObjectName(QStringLiteral("CbnmBanco"));
    CbnmBanco->setToolTip(QStringLiteral("Banco que esta despesa será debitada"));
    CbConta = new QComboBox(gbValores);
    CbConta->setObjectName(QStringLiteral("CbConta"));
    CbConta->setToolTip(QStringLiteral("Conta corrente que esta despesa será debitada"));
    // Bank and account open only when a banking tender has an amount; habilitarContaBancaria
    // switches both together.
    CbnmBanco->setEnabled(false);
    CbConta->setEnabled(false);
    const std::pair<const char*, QWidget*> tenders[] = {
        {"Dinheiro", EdtDinheiro}, {"Boleto / Dupl.", EdtBoleto}, {"Transferência", edtTransf}, {"PIX", edtPix},
        {"Depósito", EdtDeposito}, {"Cheque à vista", EdtChequeV}, {"Cheque a prazo", EdtChequeP},
        {"Crédito", EdtCredito},   {"Cartão", edtCartao},         {"Observação", EdtObs},
        {"Banco", CbnmBanco},      {"Conta", CbConta}};
    int n = 0;
    // Two pairs of label and field per row. Item 5, "Cheque à vista", falls on row 5 / 2 = 2 with
    // its label in column (5 % 2) * 2 = 2 and its field in column 3. Inserting a pair moves those
    // after it but needs no other change.
    for (const auto& [rotulo, w] : tenders) {
        gv->addWidget(new QLabel(QString::fromUtf8(rotulo), gbValores), n / 2, (n % 2) * 2);
        gv->addWidget(w, n / 2, (n % 2) * 2 + 1);
        ++n;
    }

    auto* gbBotoes = new QGroupBox(this);
    gbBotoes->setObjectName(QStringLiteral("GBBotoes"));
    auto* hb = new QHBoxLayout(gbBotoes);
    BtnConfirmar = new QPushButton(QStringLiteral("[F2] Con&firmar"), gbBotoes);
    BtnConfirmar->setObjectName(QStringLiteral("BtnConfirmar"));
    BtnConfirmar->setToolTip(QStringLiteral("Confirma estes valores e grava os dados"));
    // A QDialog would otherwise let Enter press an auto-default button, which would confirm the
    // settlement while the operator is only walking through the fields with Enter.
    BtnConfirmar->setAutoDefault(false);
    BtnJuros = new QPushButton(QStringLiteral("&C. Juros"), gbBotoes);
    BtnJuros->setObjectName(QStringLiteral("BtnJuros"));
    BtnJuros->setToolTip(QStringLiteral("Calcula juros e multa para parcelas em atraso"));
    // Without focus the button can be clicked while an amount field keeps the cursor, so the click
    // does not set off that field's exit handler.
    BtnJuros->setFocusPolicy(Qt::NoFocus);
    BtnJuros->setAutoDefault(false);
    BtnCancelar = new QPushButton(QStringLiteral("[F4] Sai&r"), gbBotoes);
    BtnCancelar->setObjectName(QStringLiteral("BtnCancelar"));
    BtnCancelar->setAutoDefault(false);
    hb->addWidget(BtnConfirmar);
    hb->addWidget(BtnJuros);
    hb->addWidget(BtnCancelar);

    EdtEndereco = exibicao(this, "EdtEndereco");
    MskCep = exibicao(this, "MskCep");
    EdtTelefone = exibicao(this, "EdtTelefone");
    Edtcidade = exibicao(this, "Edtcidade");
    CbxEstado = exibicao(this, "CbxEstado");
    EdtRazaoSocial = exibicao(this, "EdtRazaoSocial");
    EdtBairro = exibicao(this, "EdtBairro");
    EdtCnpjCpf = exibicao(this, "EdtCnpjCpf", 18);
    EdtIERG = exibicao(this, "EdtIERG", 20);
    SpeedButton1 = new QToolButton(this);
    SpeedButton1->setObjectName(QStringLiteral("SpeedButton1"));
    SpeedButton1->setText(QStringLiteral("..."));
    SpeedButton1->setToolTip(QStringLiteral("Localiza cliente por CNPJ ou CPF"));

    Label10 = new QLabel(this);
    Label10->setObjectName(QStringLiteral("Label10"));
    CheckListBox1 = new QListWidget(this);
    CheckListBox1->setObjectName(QStringLiteral("CheckListBox1"));
    CheckListBox1->setToolTip(QStringLiteral("Selecione as parcelas a dar baixa, ou digite o valor para baixa"));
    // List and header share a fixed-width font because the columns are aligned with blanks inside
    // plain text; a proportional font would pull them apart.
    const QFont fixa = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    CheckListBox1->setFont(fixa);
    Label10->setFont(fixa);
    BtnMarcarTodas = new QPushButton(QStringLiteral("&Selecionar todas"), this);
    BtnMarcarTodas->setToolTip(QStringLiteral("Selecionar todas as parcelas."));
    Button1 = new QPushButton(QStringLiteral("&Desmarcar todas"), this);
    Button1->setToolTip(QStringLiteral("Desemarcar todas as parcelas selecionadas."));
    BtnSelecionadas = new QPushButton(QStringLiteral("&Destacar as selecionadas"), this);
    BtnSelecionadas->setToolTip(QStringLiteral("Listar somente as parcelas selecionadas para baixa."));
    // These buttons change the ticks and the amounts themselves. Taking the focus would first run
    // the exit handler of the field being edited, which may re-tick instalments from a half-typed
    // value.
    for (QPushButton* b : {BtnMarcarTodas, Button1, BtnSelecionadas}) {
        b->setFocusPolicy(Qt::NoFocus);
        b->setAutoDefault(false);
    }
    LblCredito = new QLabel(ZERO, this);
    LblCredito->setObjectName(QStringLiteral("LblCredito"));
    LblListados = new QLabel(this);
    LblListados->setObjectName(QStringLiteral("LblListados"));

    int l = 0;
    grade->addWidget(Label1, l, 0);
    grade->addWidget(EdtCdCliente, l, 1);
    grade->addWidget(new QLabel(QStringLiteral("Cliente"), this), l, 2);
    grade->addWidget(CbxCliente, l, 3, 1, 3);
    grade->addWidget(SpeedButton1, l++, 6);
    const std::pair<const char*, QWidget*> endereco[] = {
        {"Endereço", EdtEndereco},   {"Cep", MskCep},        {"Fone / Fax", EdtTelefone},
        {"Município", Edtcidade},    {"Estado", CbxEstado},  {"Razão Social", EdtRazaoSocial},
        {"Bairro / Distrito", EdtBairro}, {"CNPJ / CPF", EdtCnpjCpf}, {"IE / RG", EdtIERG}};
    n = 0;
    // Three pairs per row. Item 7, "CNPJ / CPF", goes to row l + 2, label in column 2 and field in
    // column 3.
    for (const auto& [rotulo, w] : endereco) {
        grade->addWidget(new QLabel(QString::fromUtf8(rotulo), this), l + n / 3, (n % 3) * 2);
        grade->addWidget(w, l + n / 3, (n % 3) * 2 + 1);
        ++n;
    }
    // The nine address items fill exactly three rows. A tenth would need a fourth row here, or the
    // list header would be placed over it.
    l += 3;
    grade->addWidget(Label10, l++, 0, 1, 7);
    grade->addWidget(CheckListBox1, l++, 0, 1, 7);
    auto* botoesLista = new QHBoxLayout;
    botoesLista->addWidget(BtnMarcarTodas);
    botoesLista->addWidget(Button1);
    botoesLista->addWidget(BtnSelecionadas);
    botoesLista->addStretch();
    botoesLista->addWidget(new QLabel(QStringLiteral("Crédito->"), this));
    botoesLista->addWidget(LblCredito);
    botoesLista->addWidget(LblListados);
    grade->addLayout(botoesLista, l++, 0, 1, 7);
    auto* gbBaixa = new QGroupBox(QStringLiteral("Dados para baixa"), this);
    auto* gb = new QGridLayout(gbBaixa);
    const std::pair<const char*, QWidget*> baixa[] = {{"Valor seleção", EdtSomaCheque}, {"Soma todas", EdtTotal},
                                                      {"Valor para Baixa", EdtBaixa},   {"Data efetiva PGTO", DtBaixas},
                                                      {"Acréscimo", EdtAcrescimo}};
    n = 0;
    for (const auto& [rotulo, w] : baixa) {
        gb->addWidget(new QLabel(QString::fromUtf8(rotulo), gbBaixa), 0, n);
        gb->addWidget(w, 1, n++);
    }
    gb->addWidget(CbImprime, 0, n);
    gb->addWidget(CheckBox1, 1, n);
    grade->addWidget(gbBaixa, l++, 0, 1, 7);
    grade->addWidget(gbValores, l++, 0, 1, 7);
    grade->addWidget(gbBotoes, l++, 0, 1, 7);
    setLayout(grade);

    // The tab order the Enter key walks.
    QWidget* ordem[] = {EdtCdCliente, CbxCliente, EdtSomaCheque, EdtTotal,   EdtBaixa,   DtBaixas,   EdtAcrescimo,
                        CbImprime,    CheckBox1,  EdtDinheiro,   EdtBoleto,  edtTransf,  edtPix,     EdtDeposito,
                        EdtChequeV,   EdtChequeP, EdtCredito,    edtCartao,  EdtObs,     CbnmBanco,  CbConta,
                        BtnConfirmar, BtnCancelar, CheckListBox1};
    // Links each widget to the one after it, so the array order is the order in which the operator
    // moves. The last entry has no successor in the array, hence the i + 1 in the condition.
    for (std::size_t i = 0; i + 1 < std::size(ordem); ++i) setTabOrder(ordem[i], ordem[i + 1]);

    // Key filters and "on leaving" handlers.
    for (QLineEdit* e : {EdtSomaCheque, EdtBaixa, EdtDinheiro, EdtBoleto, edtTransf, edtPix, EdtDeposito, EdtChequeV,
                         EdtChequeP, EdtCredito, edtCartao})
        instalarFiltroTecla(e, filtrarTeclaDecimal);
    // These are the fields whose leaving matters. A new amount field has to be added here, to the
    // select-on-entry list in eventFilter and to the list in BtnConfirmarClick; otherwise its text
    // is used without being read, rounded and rewritten.
    for (QWidget* w : std::initializer_list<QWidget*>{EdtCdCliente, CbxCliente, EdtSomaCheque, EdtBaixa, EdtAcrescimo,
                                                      EdtDinheiro, EdtBoleto, edtTransf, edtPix, EdtDeposito,
                                                      EdtChequeV, EdtChequeP, EdtCredito, edtCartao})
        w->installEventFilter(this);

    // Menus and keys.
    PopupMenu1 = new QMenu(this);
    // Each action is added to the popup menu and to the form itself. The second is what makes its
    // key work while the menu is closed.
    auto acao = [this](const QString& texto, Qt::Key tecla, auto fn) {
        QAction* a = PopupMenu1->addAction(texto);
        a->setShortcut(QKeySequence(tecla));
        a->setShortcutContext(Qt::WindowShortcut);
        addAction(a);
        connect(a, &QAction::triggered, this, fn);
        return a;
    };
    const QString dicaDesconto = QStringLiteral(
        "Opção para poder dar desonto no (s) lançamento (s) agora na hora da baixa. ( ficará registrado no arquivo "
        "de log e será solicitado senha )");
    // F2 goes through the button and not straight to the handler: click() does nothing on a
    // disabled button, so the key is also dead while a store is running.
    Confirmar1 = acao(QStringLiteral("Confirmar"), Qt::Key_F2, [this] { BtnConfirmar->click(); });
    HabilitarDesconto1 = acao(QStringLiteral("Habilitar desconto na baixa..."), Qt::Key_F3,
                              [this] { habilitarDesconto(false); });
    HabilitarDesconto1->setToolTip(dicaDesconto);
    Sair1 = acao(QStringLiteral("Sair"), Qt::Key_F4, [this] { BtnCancelar->click(); });
    DescontoPorcentagem1 = acao(QStringLiteral("Dar desconto em porcentagem"), Qt::Key_F8,
                                [this] { habilitarDesconto(true); });
    DescontoPorcentagem1->setToolTip(dicaDesconto);
    SelecionarLancamento1 = acao(QStringLiteral("Selecionar todos as parcelas de um lançamento"), Qt::Key_F10,
                                 [this] { dizendoAFalha([this] { selecionarParcelasDeUmLancamento(); }); });
    ApenasUmLancamento1 = acao(QStringLiteral("Selecionar apenas um lançamento"), Qt::Key_F11,
                               [this] { dizendoAFalha([this] { selecionarApenasUmLancamento(); }); });
    // The main menu.
    auto* barra = new QMenuBar(this);
    QMenu* opcoes = barra->addMenu(QStringLiteral("Clique aqui para selecionar as opções"));
    connect(opcoes->addAction(QStringLiteral("Selecionar todos lançamentos")), &QAction::triggered, this,
            [this] { BtnMarcarTodasClick(); });
    connect(opcoes->addAction(QStringLiteral("Desmarcar todos lançamentos")), &QAction::triggered, this,
            [this] { Button1Click(); });
    // The main menu entries trigger the existing actions, so the wrapping that reports database
    // failures holds for both ways in.
    connect(opcoes->addAction(QStringLiteral("Selecionar todos as parcelas de um lançamento")), &QAction::triggered,
            SelecionarLancamento1, &QAction::trigger);
    connect(opcoes->addAction(QStringLiteral("Selecionar apenas um lançamento")), &QAction::triggered,
            ApenasUmLancamento1, &QAction::trigger);
    QAction* sair = opcoes->addAction(QStringLiteral("Sair"));
    sair->setToolTip(QStringLiteral("Fechar esse formulário."));
    connect(sair, &QAction::triggered, this, [this] { BtnCancelar->click(); });
    grade->setMenuBar(barra);
    setContextMenuPolicy(Qt::CustomContextMenu);
    connect(this, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& p) { PopupMenu1->popup(mapToGlobal(p)); });

    connect(BtnConfirmar, &QPushButton::clicked, this, [this] { BtnConfirmarClick(); });
    connect(BtnCancelar, &QPushButton::clicked, this, [this] { reject(); });
    connect(BtnJuros, &QPushButton::clicked, this, [this] { dizendoAFalha([this] { BtnJurosClick(); }); });
    connect(BtnMarcarTodas, &QPushButton::clicked, this, [this] { BtnMarcarTodasClick(); });
    connect(Button1, &QPushButton::clicked, this, [this] { Button1Click(); });
    connect(BtnSelecionadas, &QPushButton::clicked, this, [this] { BtnSelecionadasClick(); });
    connect(SpeedButton1, &QToolButton::clicked, this, [this] { dizendoAFalha([this] { SpeedButton1Click(); }); });
    // The choice about the remaining balance only counts when a receipt is printed; oferecerRecibo
    // returns before reading it when CbImprime is off.
    connect(CbImprime, &QCheckBox::toggled, CheckBox1, &QWidget::setEnabled);
    // Every change of the text, by code as well, clears the customer's data and amounts. Code that
    // sets the text and wants to keep them has to block the signals of the box first.
    connect(CbxCliente, &QComboBox::editTextChanged, this, [this](const QString& t) { CbxClienteChange(t); });
    // This signal comes only from a choice made by the operator, so selecting an index from code
    // loads nothing by itself.
    connect(CbxCliente, qOverload<int>(&QComboBox::activated), this,
            [this](int i) { dizendoAFalha([this, i] { CbxClienteSelect(i); }); });
    // itemChanged also fires when code sets a check state. marcar and adicionarLinha block it, so
    // this handler answers only to a tick made by the operator.
    connect(CheckListBox1, &QListWidget::itemChanged, this,
            [this](QListWidgetItem* item) { CheckListBox1ClickCheck(item); });
    connect(CbnmBanco, qOverload<int>(&QComboBox::activated), this,
            [this](int) { dizendoAFalha([this] { CbnmBancoChange(); }); });
}

void TFrmReceberParcial::FormCreate() {
    db::Conexao& c = *ctx_.conexao;
    db::Query q(c);
    q.setSQL(db::sqlConfiguracao(QStringLiteral("ControleBancario")));
    q.open();
    // With no configuration row the control of bank accounts counts as off, and the confirmation
    // then does not demand an account for banking tenders.
    usaControleBancario = !q.eof() && q.campo(0).asInteger() != 0;
    q.close();

    // The banks that hold an active account of the shop, each agency once
    // however another program spelt it; the accounts follow the bank chosen.
    q.setSQL(QStringLiteral("Select Distinct B.nmBanco as Banco, B.cdBanco as Numero, ") +
             agenciaSql(QStringLiteral("C.nrAgencia")) +
             QStringLiteral(" as Agencia From Banco B {NOLOCK} Inner Join Conta C {NOLOCK} on (B.cdBanco = C.cdBanco) "
                            "Where C.ativo = 1 Order By Banco, Numero, Agencia"));
    q.open();
    // The three columns end up in one text separated by "|": name, bank code, agency.
    // CbnmBancoChange takes the second and third from it, so the order of the columns in the query
    // matters.
    preencherListaComColunas(q, CbnmBanco, 3);
    q.close();
    CbnmBanco->setCurrentIndex(-1);

    // The default date comes from the context's business day and not from the machine's clock;
    // conferirEPerguntar compares the chosen date with the same source.
    DtBaixas->setDate(ctx_.diaDoNegocio());
    if (ctx_.valorBruto)
        Label10->setText(QStringLiteral("   Lançamento Documento   Vencimento  Líquido     Bruto") +
                         QStringLiteral("        Vend  Stat Valor      Acréscimo  Desconto"));
    else
        Label10->setText(QStringLiteral("  Lançamento  Documento   Vencimento  Saldo") +
                         QStringLiteral("                   Vend  Stat Valor      Acréscimo  Desconto"));

    // Every customer with an instalment to settle, with or without an
    // address row (another program may not have written one); a "|" in the
    // name would be taken for the separator of the code.
    q.setSQL(QStringLiteral(
        "Select REPLACE(P.nmPessoa, '|', '') as nmPessoa, P.cdPessoa From Pessoa P {NOLOCK} Where UPPER(RTRIM(P.Ser)) in ('C','U') and P.cdPessoa <> 1 and "
        "Exists (Select 1 From Parcela PA {NOLOCK} Inner Join Lancto L {NOLOCK} on (PA.dsLancamento = L.dsLancamento and PA.cdPessoa = L.cdPessoa and "
        "PA.dsStatus = L.dsStatus) Where PA.cdPessoa = P.cdPessoa and PA.dtpagamento is null and ") +
        lancamento::devidaPeloCliente(QStringLiteral("L")) + QStringLiteral(") Order by P.nmPessoa"));
    q.open();
    // Filling the box and emptying its text would otherwise emit editTextChanged and run the
    // clearing of the customer's data in the middle of the load.
    const QSignalBlocker b(CbxCliente);
    preencherListaComColunas(q, CbxCliente, 2);
    CbxCliente->setCurrentIndex(-1);
    CbxCliente->setEditText(QString());
}

// --- the list ------------------------------------------------------------------------------

const TParcelaAberta& TFrmReceberParcial::parcelaDaLinha(int linha) const {
    // A row does not hold its instalment but an index into parcelas_, stored under Qt::UserRole.
    // The reference is valid only until parcelas_ is changed, and the row must exist. List and
    // vector therefore have to be cleared and filled together.
    return parcelas_.at(static_cast<std::size_t>(CheckListBox1->item(linha)->data(Qt::UserRole).toInt()));
}

bool TFrmReceberParcial::marcada(int linha) const { return CheckListBox1->item(linha)->checkState() == Qt::Checked; }

// Ticks a row without the signal that would recompute the sums and move the focus for each one.
// The caller is responsible for updating the totals after its last call.
void TFrmReceberParcial::marcar(int linha, bool m) {
    const QSignalBlocker b(CheckListBox1);
    CheckListBox1->item(linha)->setCheckState(m ? Qt::Checked : Qt::Unchecked);
}

// Adds the instalment to the vector and to the list in one step, which keeps the stored index
// right: the first row gets 0, the next 1. A row with habilitada false can't be ticked by the
// operator and is passed over when instalments are chosen by amount.
void TFrmReceberParcial::adicionarLinha(const TParcelaAberta& p, bool m, bool habilitada) {
    const QSignalBlocker b(CheckListBox1);
    parcelas_.push_back(p);
    auto* item = new QListWidgetItem(p.texto(ctx_.valorBruto));
    item->setData(Qt::UserRole, static_cast<int>(parcelas_.size() - 1));
    Qt::ItemFlags f = Qt::ItemIsUserCheckable | Qt::ItemIsSelectable;
    if (habilitada) f |= Qt::ItemIsEnabled;
    item->setFlags(f);
    item->setCheckState(m ? Qt::Checked : Qt::Unchecked);
    CheckListBox1->addItem(item);
}

// Replaces the list by the open instalments of the customer, optionally of one entry only, with
// nothing ticked and both selection and amount at 0,00. A code that is no number gives an empty
// list instead of an error.
void TFrmReceberParcial::montaParcelas(const QString& codigo, const QString& numeroLancamento) {
    bool ok = false;
    const int cd = codigo.trimmed().toInt(&ok);
    if (ctx_.descontoContasAReceber) {
        db::Query q(*ctx_.conexao);
        q.setSQL(QStringLiteral("Select dsLocalizacao from cliente {NOLOCK} where cdpessoa = :CD"));
        q.param(QStringLiteral("CD"), cd);
        q.open();
        Label1->setText(QStringLiteral("Selecione as parcelas  Desc: ") +
                        (q.eof() ? QString() : q.campo(0).asString()) + QStringLiteral("%"));
    }
    LblCredito->setText(lerCreditoDoCliente(*ctx_.conexao, cd).formatar(2));
    // The filter is remembered so that parcelasMudadasPorOutroCaixa can read again the same list
    // the operator was looking at.
    lancamentoListado_ = numeroLancamento;
    // The new rows are read before the old ones are cleared further down, so an exception from
    // this query does not leave a half-built list.
    const std::vector<TParcelaAberta> lista =
        ok ? lerParcelasAbertas(*ctx_.conexao, cd, numeroLancamento, ctx_.valorBruto) : std::vector<TParcelaAberta>{};
    LblListados->setText(QStringLiteral("Listados: ") + QString::number(lista.size()));
    EdtSomaCheque->setText(ZERO);
    EdtBaixa->setText(ZERO);
    CheckListBox1->clear();
    parcelas_.clear();
    Currency total;
    // The total covers every listed instalment, ticked or not. It is the ceiling for the amount:
    // balances of 30,00, 20,00 and 50,00 allow a settlement of up to 100,00.
    for (const TParcelaAberta& p : lista) {
        adicionarLinha(p, false, true);
        total += p.saldo;
    }
    EdtTotal->setText(total.formatar(2));
}

// Explains a store refused for concurrency. It lists the instalments again and compares each one
// that was ticked, as copied in d, with its present balance; the returned text has one line for
// each that differs and is empty when none does. The reload also removes the operator's ticks.
QString TFrmReceberParcial::parcelasMudadasPorOutroCaixa(const TDadosBaixa& d) {
    // A failed reload is returned as text and not thrown, because the caller is already building
    // an error message and must still show the original reason.
    try {
        montaParcelas(codigoDoCliente(), lancamentoListado_);
    } catch (const std::exception& e) {
        return QStringLiteral("\rA lista não pôde ser lida de novo: ") + mensagemDe(e);
    }
    QString r;
    for (const TParcelaAberta& antes : d.parcelas) {
        if (!antes.marcada) continue;
        const TParcelaAberta* agora = nullptr;
        // Entry and document number together identify an instalment across the two readings; row
        // positions can't serve, since paid ones drop out of the list. Not finding it means it has
        // no open balance any more.
        for (const TParcelaAberta& p : parcelas_)
            if (p.lancamento == antes.lancamento && p.documento == antes.documento) agora = &p;
        if (agora && agora->saldo == antes.saldo) continue;
        r += QStringLiteral("\rParcela %1: listada com %2 em aberto, agora %3.")
                 .arg(antes.documento, antes.saldo.formatar(2),
                      agora ? agora->saldo.formatar(2) : QStringLiteral("sem saldo em aberto"));
    }
    return r;
}

// Empties all that belongs to the customer shown. limparCodigo is false when the code field itself
// started the change: the typed code is still needed to find the new customer.
void TFrmReceberParcial::limparDadosDoCliente(bool limparCodigo) {
    for (QLineEdit* e : {EdtRazaoSocial, EdtEndereco, EdtBairro, Edtcidade, MskCep, EdtTelefone, EdtIERG, EdtCnpjCpf,
                         CbxEstado})
        e->clear();
    if (limparCodigo) EdtCdCliente->clear();
    CheckListBox1->clear();
    parcelas_.clear();
    LblCredito->setText(ZERO);
    // Every amount of the last customer goes, the credit, boleto and card
    // tenders too: nothing typed for one customer is settled for another.
    for (QLineEdit* e : {EdtSomaCheque, EdtTotal, EdtBaixa, EdtAcrescimo, EdtDinheiro, EdtChequeV, EdtChequeP,
                         EdtDeposito, edtTransf, edtPix, EdtCredito, EdtBoleto, edtCartao})
        e->setText(ZERO);
    // Must come after the amounts are zeroed: it adds up the banking tenders, finds zero, and so
    // closes and clears bank and account as well.
    habilitarContaBancaria();
    DtBaixas->setDate(ctx_.diaDoNegocio());
}

QString TFrmReceberParcial::codigoDoCliente() const {
    return pegaCampoDelimitado(CbxCliente->currentText(), QStringLiteral("|"), 2);
}

// Takes the code from the chosen entry and fills the address fields. It returns quietly when the
// text has no numeric code or the customer is not found, leaving the fields as the caller cleared
// them.
void TFrmReceberParcial::carregarDadosDoCliente() {
    EdtCdCliente->setText(codigoDoCliente());
    bool ok = false;
    const int cd = EdtCdCliente->text().trimmed().toInt(&ok);
    if (!ok) return;
    db::Query q(*ctx_.conexao);
    // Of several address and telephone rows, the main ones: those the sale's
    // recipient and the printed copies take.
    q.setSQL(QStringLiteral(
        "Select T.nmTelefone, E.nmLogradouro, E.dsBairro, E.dsCidade, E.dsCEP, E.dsUF, P.existir, F.dsCPF, "
        "J.CGC, F.dsInscricaoEstadual as IEF, J.dsInscricaoEstadual as IEJ, P.nmPessoa, J.nmRazao From Pessoa P "
        "{NOLOCK} Left Join Endereco E {NOLOCK} on (P.cdPessoa = E.cdPessoa) Left Join P_Fisica F {NOLOCK} on "
        "(P.cdPessoa = F.cdPessoa) Left Join P_Juridica J {NOLOCK} on (P.cdPessoa = J.cdPessoa) Left Join Telefone "
        "T {NOLOCK} on (P.cdPessoa = T.cdPessoa) Where UPPER(RTRIM(P.Ser)) in ('C','U') and P.cdPessoa <> 1 and P.cdPessoa = "
        ":codigo Order by P.nmPessoa, ") +
             TDAOEndereco::ordemEnderecoPrincipal(QStringLiteral("E")) + QStringLiteral(", ") +
             TDaoTelefone::ordemTelefonePrincipal(QStringLiteral("T")));
    q.param(QStringLiteral("codigo"), cd);
    q.open();
    // The joins can return several rows for one customer, one for each combination of address and
    // telephone. Only the first is used, so the ordering in the query decides which address and
    // number are shown.
    if (q.eof()) return;
    // "F" marks a natural person and selects CPF, the personal registration and the name; any
    // other value takes CNPJ, the company's registration and its legal name.
    const bool fisica = q.campo(QStringLiteral("existir")).asString().trimmed().toUpper() == u"F";
    EdtTelefone->setText(q.campo(QStringLiteral("nmTelefone")).asString());
    EdtEndereco->setText(q.campo(QStringLiteral("nmLogradouro")).asString());
    EdtBairro->setText(q.campo(QStringLiteral("dsBairro")).asString());
    Edtcidade->setText(q.campo(QStringLiteral("dsCidade")).asString());
    MskCep->setText(q.campo(QStringLiteral("dsCEP")).asString());
    CbxEstado->setText(q.campo(QStringLiteral("dsUF")).asString());
    EdtCnpjCpf->setText(q.campo(fisica ? QStringLiteral("dsCPF") : QStringLiteral("CGC")).asString());
    EdtIERG->setText(q.campo(fisica ? QStringLiteral("IEF") : QStringLiteral("IEJ")).asString());
    const QString razao = q.campo(fisica ? QStringLiteral("nmPessoa") : QStringLiteral("nmRazao")).asString();
    EdtRazaoSocial->setText(razao.trimmed().isEmpty() ? QString() : razao);
}

void TFrmReceberParcial::CbxClienteChange(const QString&) {
    limparDadosDoCliente(true);
}

// Order matters here: the old customer's data and amounts go first, then the new address and code
// are loaded, and last the instalments, which need the code in the box.
void TFrmReceberParcial::CbxClienteSelect(int indice) {
    if (indice < 0) return;
    {
        // Setting the text would otherwise run CbxClienteChange. The clearing is done once below,
        // explicitly, at the point where it belongs.
        const QSignalBlocker b(CbxCliente);
        CbxCliente->setEditText(CbxCliente->itemText(indice));
    }
    limparDadosDoCliente(true);
    carregarDadosDoCliente();
    montaParcelas(codigoDoCliente(), QString());
}

// Finds the typed code among the entries of the customer box and loads that customer. If none
// matches, the box and the list stay empty and the typed code remains in its field for correction.
void TFrmReceberParcial::EdtCdClienteExit() {
    limparDadosDoCliente(false);
    const QString codigo = EdtCdCliente->text().trimmed();
    if (codigo.isEmpty()) return;
    // The code is a number: «05» is customer 5, as the list shows it; a text
    // that is no code (customers/CodigoDigitado) is compared as typed.
    const std::optional<int> digitado = codigoDigitado(codigo);
    // Without the blocker, emptying the text would call limparDadosDoCliente(true) and wipe the
    // very code that is being looked for.
    const QSignalBlocker b(CbxCliente);
    CbxCliente->setEditText(QString());
    for (int i = 0; i < CbxCliente->count(); ++i) {
        const QString doItem = pegaCampoDelimitado(CbxCliente->itemText(i), QStringLiteral("|"), 2);
        bool itemNumero = false;
        const int codigoDoItem = doItem.toInt(&itemNumero);
        // Numbers are compared as numbers when both sides are numeric, so "05" finds the entry
        // with code 5. If either side is not, the texts must be identical.
        if (digitado && itemNumero ? codigoDoItem != *digitado : doItem != codigo) continue;
        CbxCliente->setCurrentIndex(i);
        CbxCliente->setEditText(CbxCliente->itemText(i));
        carregarDadosDoCliente();
        montaParcelas(codigoDoCliente(), QString());
        return;
    }
}

// Reads the credit again on leaving the name, so the limit for the credit tender is not older than
// the last visit to this field.
void TFrmReceberParcial::CbxClienteExit() {
    bool ok = false;
    const int cd = EdtCdCliente->text().trimmed().toInt(&ok);
    if (ok) LblCredito->setText(lerCreditoDoCliente(*ctx_.conexao, cd).formatar(2));
}

void TFrmReceberParcial::SpeedButton1Click() {
    if (recusadoEmDuvida()) return;
    QString resposta;
    if (!ui::pedirTexto(QStringLiteral("Localizar cliente"),
                        QStringLiteral("Entre com o número do CPF ou CNPJ do cliente para pesquisar."), resposta, this))
        return;
    // The digits are the document: its marks and blanks (one pasted at the
    // end, groups typed apart) are not counted as characters of it.
    resposta = retornarSomenteNumeros(resposta);
    QString sql;
    QString naoAchou;
    // The length alone decides the table: eleven digits are a CPF, fourteen a CNPJ, and anything
    // else is refused without a query. The column is reduced to digits as well, so a document
    // stored with dots and dashes still matches.
    if (resposta.size() == 11) {
        sql = QStringLiteral("Select P.cdPessoa From Pessoa P {NOLOCK} Inner Join P_Fisica F {NOLOCK} on "
                             "(P.cdPessoa = F.cdPessoa) Where UPPER(RTRIM(P.Ser)) in ('C','U') and ") +
              digitosDaColuna(QStringLiteral("F.dsCPF")) + QStringLiteral(" = :DOC");
        naoAchou = QStringLiteral("CPF não encontrado... Tente novamente!");
    } else if (resposta.size() == 14) {
        sql = QStringLiteral("Select P.cdPessoa From Pessoa P {NOLOCK} Inner Join P_Juridica J {NOLOCK} on "
                             "(P.cdPessoa = J.cdPessoa) Where UPPER(RTRIM(P.Ser)) in ('C','U') and ") +
              digitosDaColuna(QStringLiteral("J.CGC")) + QStringLiteral(" = :DOC");
        naoAchou = QStringLiteral("CNPJ não encontrado... Tente novamente!");
    } else {
        aviso(QStringLiteral("Cliente não encontrado... Tente novamente!"));
        return;
    }
    db::Query q(*ctx_.conexao);
    q.setSQL(sql);
    q.param(QStringLiteral("DOC"), resposta);
    q.open();
    if (q.eof()) {
        aviso(naoAchou);
        return;
    }
    // The hit is handled as if its code had been typed. The box lists only customers with open
    // instalments, so someone found by document who owes nothing leaves the code filled in and the
    // list empty.
    EdtCdCliente->setText(q.campo(0).asString().trimmed());
    EdtCdClienteExit();
}

// --- the selection -------------------------------------------------------------------------

void TFrmReceberParcial::CheckListBox1ClickCheck(QListWidgetItem*) {
    somarParcelasMarcadas();
    CheckListBox1->setFocus();
}

// Adds up the ticked rows from scratch instead of adjusting the old sum, and copies the result to
// the amount to settle: ticks on 30,00 and 20,00 put 50,00 in both fields. ultimoLancamentoMarcado
// becomes the entry of the lowest ticked row on the list, not of the row clicked last, and keeps
// its value when nothing is ticked.
void TFrmReceberParcial::somarParcelasMarcadas() {
    Currency soma;
    for (int i = 0; i < CheckListBox1->count(); ++i)
        if (marcada(i)) {
            soma += parcelaDaLinha(i).saldo;
            ultimoLancamentoMarcado = parcelaDaLinha(i).lancamento;
        }
    EdtSomaCheque->setText(soma.formatar(2));
    EdtBaixa->setText(EdtSomaCheque->text());
}

void TFrmReceberParcial::BtnMarcarTodasClick() {
    if (recusadoEmDuvida()) return;
    Currency soma;
    for (int i = 0; i < CheckListBox1->count(); ++i) {
        // marcar emits no signal, so the sum and the last entry are gathered in this same loop and
        // the fields are written once at the end.
        marcar(i, true);
        soma += parcelaDaLinha(i).saldo;
        ultimoLancamentoMarcado = parcelaDaLinha(i).lancamento;
    }
    EdtBaixa->setText(soma.formatar(2));
    EdtSomaCheque->setText(soma.formatar(2));
}

void TFrmReceberParcial::Button1Click() {
    if (recusadoEmDuvida()) return;
    for (int i = 0; i < CheckListBox1->count(); ++i) marcar(i, false);
    EdtBaixa->setText(ZERO);
    EdtSomaCheque->setText(ZERO);
}

void TFrmReceberParcial::BtnSelecionadasClick() {
    if (recusadoEmDuvida()) return;
    // Both groups are copied before the list is cleared, because parcelaDaLinha reads from
    // parcelas_, which is emptied and rebuilt below.
    std::vector<TParcelaAberta> marcadas, outras;
    for (int i = 0; i < CheckListBox1->count(); ++i) (marcada(i) ? marcadas : outras).push_back(parcelaDaLinha(i));
    if (marcadas.empty()) {
        aviso(QStringLiteral("Selecione pelo menos uma parcela."));
        return;
    }
    CheckListBox1->clear();
    parcelas_.clear();
    Currency soma;
    for (const TParcelaAberta& p : marcadas) {
        adicionarLinha(p, true, true);
        soma += p.saldo;
    }
    // The other instalments go below the ticked ones, unticked and disabled, so they remain
    // visible but are not picked by amount.
    for (const TParcelaAberta& p : outras) adicionarLinha(p, false, false);
    EdtSomaCheque->setText(soma.formatar(2));
    // The total is reduced to the ticked instalments as well. With 50,00 ticked out of 100,00,
    // typing 60,00 as the amount to settle is refused from now on.
    EdtTotal->setText(soma.formatar(2));
}

void TFrmReceberParcial::selecionarParcelasDeUmLancamento() {
    if (recusadoEmDuvida()) return;
    if (CheckListBox1->count() == 0) {
        aviso(QStringLiteral("Não existem lançamentos para esse cliente"));
        return;
    }
    QString lancamento;
    if (!ui::pedirTexto(QStringLiteral("Localizar Lançamento"), QStringLiteral("Entre com o número do lançamento:"),
                        lancamento, this))
        return;
    int achados = 0;
    // Both the typed number and those on the list go through the same normalisation, so a
    // difference in how the number is written does not hide a match.
    const QString procurado = lancamento_digitado::paraComparar(lancamento);
    for (int i = 0; i < CheckListBox1->count(); ++i)
        if (lancamento_digitado::paraComparar(parcelaDaLinha(i).lancamento) == procurado &&
            (CheckListBox1->item(i)->flags() & Qt::ItemIsEnabled)) {
            marcar(i, true);
            ++achados;
        }
    // Ticks made earlier for other entries are kept, so the sum covers them as well. The count in
    // the message refers only to rows of the entry asked for.
    somarParcelasMarcadas();
    aviso(QStringLiteral("Esse lançamento foi encontrado: ") + QString::number(achados) + QStringLiteral(" vez(es)"));
}

void TFrmReceberParcial::selecionarApenasUmLancamento() {
    if (recusadoEmDuvida()) return;
    if (EdtCdCliente->text().trimmed().isEmpty()) {
        aviso(QStringLiteral("Para localizar um lançamento, é preciso ter um cliente selecionado!"));
        EdtCdCliente->setFocus();
        return;
    }
    QString resposta;
    if (!ui::pedirTexto(QStringLiteral("Localizar Lançamento"),
                        QStringLiteral("Entre com o número do lançamento para filtro"), resposta, this))
        return;
    // Unlike the F10 command, which adds ticks, this one replaces the list, so earlier ticks and
    // the typed amount are lost.
    montaParcelas(codigoDoCliente(), retornarSomenteNumeros(resposta));
}

// Brings the text of an amount field to its final form: "60,00495" becomes 60,00, while a blank or
// a negative amount becomes 0,00. It returns false only for text that is no amount; the focus is
// then back in the field and the caller must stop without using the value.
bool TFrmReceberParcial::reescrever(QLineEdit* e) const {
    const std::optional<Currency> lido = lerValorNoCentavo(e->text());
    if (!lido) {
        // Unreadable ("35,800,00"): told, and the field is ready to be
        // typed again, never taken as 0 without a word.
        const QString texto = e->text().trimmed();
        // The text was copied first because the message quotes it. The reset comes before the box
        // opens, so the field already holds a valid amount while the box is up.
        e->setText(ZERO);
        semEnterComoTab([&] {
            return ui::aviso(QStringLiteral("\"%1\" não é um valor. Digite o valor com a vírgula antes dos centavos, "
                                            "como 35,80.")
                                 .arg(texto),
                             QStringLiteral("Atenção"));
        });
        e->setFocus();
        e->selectAll();
        return false;
    }
    // Blank or negative becomes 0.
    Currency c = *lido;
    if (c < Currency()) c = Currency();
    e->setText(c.formatar(2));
    return true;
}

// An amount up to and including the listed total is accepted and drives the selection; anything
// above is zeroed. The rewriting has to come first, so that the comparison sees the rounded value.
void TFrmReceberParcial::EdtBaixaExit() {
    if (!reescrever(EdtBaixa)) return;
    if (valorOuZero(EdtTotal) >= valorOuZero(EdtBaixa)) {
        selecionarParcelasPeloValor();
        return;
    }
    aviso(QStringLiteral("O valor da baixa não pode ser maior que o somatório de todas as parcelas."),
          QStringLiteral("Atenção"));
    EdtBaixa->setText(ZERO);
    EdtBaixa->setFocus();
}

// Fits the ticks to the typed amount. Instalments are taken from the top while they fit whole:
// with 30,00, 20,00 and 50,00 listed and 60,00 typed, the first two are ticked, EdtSomaCheque
// shows 50,00 and the remaining 10,00 has no ticked instalment. In discount mode the ticks are
// left alone, since the amount is then meant to be lower than their sum.
void TFrmReceberParcial::selecionarParcelasPeloValor() {
    parcSel = 0;
    cont = 0;
    const Currency valor = valorOuZero(EdtBaixa).arredondada(2);
    // When the amount already equals the selection, the operator's own choice of instalments is
    // respected, even if the walk from the top would have chosen others.
    const bool iguais = valor == valorOuZero(EdtSomaCheque).arredondada(2);
    if (!iguais && !modoDesconto_) {
        for (int i = 0; i < CheckListBox1->count(); ++i) {
            if (marcada(i)) {
                parcSel = i;
                ++cont;
            }
            marcar(i, false);
        }
        Currency soma;
        // With a single ticked instalment the amount is taken as meant for it. If 40,00 is typed
        // for a balance of 100,00, that row stays ticked and EdtSomaCheque goes to 0,00; the
        // mismatch is what makes conferirEPerguntar ask about a partial settlement.
        if (cont == 1 && valor >= Currency()) {
            marcar(parcSel, true);
            const Currency saldo = parcelaDaLinha(parcSel).saldo;
            EdtSomaCheque->setText(saldo.formatar(2));
            if (valor < saldo) {
                // A partial payment of that one instalment.
                EdtSomaCheque->setText(ZERO);
            } else {
                // The amount is more than this one instalment takes, so the special case is
                // dropped: cont at 0 sends the code into the walk from the top of the list.
                marcar(parcSel, false);
                parcSel = 0;
                cont = 0;
            }
        }
        if (cont != 1) {
            EdtSomaCheque->setText(ZERO);
            for (int i = 0; i < CheckListBox1->count(); ++i) {
                if (!(CheckListBox1->item(i)->flags() & Qt::ItemIsEnabled)) continue;
                const Currency saldo = parcelaDaLinha(i).saldo;
                // The walk ends at the first instalment that does not fit whole, even if a smaller
                // one further down would. This keeps the settlement in list order without gaps.
                if (valor < soma + saldo) break;
                soma += saldo;
                marcar(i, true);
                ultimoLancamentoMarcado = parcelaDaLinha(i).lancamento;
                EdtSomaCheque->setText(soma.formatar(2));
            }
        }
    }
    if (valorOuZero(EdtBaixa) != valorOuZero(EdtSomaCheque))
        aviso(QStringLiteral("As parcelas foram re-selecionadas!"), QStringLiteral("Atenção"));
}

void TFrmReceberParcial::EdtAcrescimoExit() {
    if (!reescrever(EdtAcrescimo)) return;
    // A surcharge has to belong to a selected instalment. The typed value is left in place and the
    // focus returns to it, so the operator decides whether to tick something or clear it.
    if (valorOuZero(EdtSomaCheque).eZero() && valorOuZero(EdtAcrescimo) > Currency()) {
        aviso(QStringLiteral("Para lançar um acréscimo é preciso selecionar pelo menos uma parcela!"),
              QStringLiteral("Atenção"));
        EdtAcrescimo->setFocus();
    }
}

// Opens the selection sum for a discount, after a permission check. A user without the permission
// can have it released in the dialog. With emPorcentagem the reduced sum is worked out here;
// otherwise the operator types it. Discount mode comes on once permission is given, even if the
// percentage box is then cancelled.
void TFrmReceberParcial::habilitarDesconto(bool emPorcentagem) {
    if (recusadoEmDuvida()) return;
    const bool ativo = processaMsgAtivo();
    NaoProcessaMsg();
    bool permitido = ctx_.permissoes && possuiPermissao(*ctx_.permissoes, QStringLiteral("726"), QStringLiteral("V"));
    if (!permitido) {
        try {
            int cdFuncionario = 0;
            permitido = TfrmVerificarPermissao::liberar(this, QStringLiteral("726"), QStringLiteral("V"),
                                                        QStringLiteral("Permitir acréscimo na baixa."),
                                                        ctx_.nomeUsuarioLogado, cdFuncionario);
        } catch (const std::exception& e) {
            // When the permission can't be verified it counts as refused, so a database failure
            // does not open the discount.
            permitido = false;
            ui::erro(mensagemDe(e));
        }
    }
    if (permitido && emPorcentagem) {
        QString texto;
        if (ui::pedirTexto(QStringLiteral("Desconto em porcentagem"), QStringLiteral("Desconto"), texto, this) &&
            !texto.trimmed().isEmpty()) {
            const std::optional<QString> escrito = decimal::semMarcasBrasileiras(texto.trimmed());
            const std::optional<Currency> p = escrito ? Currency::deTexto(*escrito) : std::nullopt;
            // Exactly 100 in Currency's own scaled units, built without parsing or floating point.
            const Currency cem = Currency::deBruto(100 * Currency::ESCALA);
            if (p && *p > Currency() && *p < cem) {
                // S x (100 - P) / 100, exact, to the cent with halves away from zero.
                const Currency s = valorOuZero(EdtSomaCheque);
                // A selection of 80,00 with 12,5 per cent gives 80,00 x 87,5 / 100 = 70,00; 33,33
                // with 10 per cent gives 29,997, rounded to 30,00. Product and division are done
                // together so that the rounding happens once.
                const Currency r = Currency::produtoArredondado(s, cem - *p, 100, 2);
                // A tiny selection can round to nothing: 0,01 with 60 per cent off is 0,004. The
                // field then keeps its value, since a selection of zero would no longer stand for
                // the ticked instalments.
                if (r > Currency()) EdtSomaCheque->setText(r.formatar(2));
            } else {
                // Not a number, or none or all of the selection: said, the
                // selection as it was (never a discount the operator thinks
                // was given).
                aviso(QStringLiteral("Porcentagem de desconto inválida: digite um número maior que 0 e menor que 100, "
                                     "com a vírgula para as casas. O valor da seleção não foi mudado."),
                      QStringLiteral("Atenção"));
            }
        }
    }
    if (permitido) {
        modoDesconto_ = true;
        EdtSomaCheque->setEnabled(true);
        EdtSomaCheque->setStyleSheet(QStringLiteral("background-color: palette(highlight); color: "
                                                    "palette(highlighted-text);"));
        EdtSomaCheque->setFocus();
        // Discount and surcharge exclude each other: a surcharge typed earlier is removed and its
        // field closed.
        EdtAcrescimo->setText(ZERO);
        EdtAcrescimo->setEnabled(false);
    }
    if (ativo) ProcessaMsg();
}

// Outside discount mode this only tidies the text. In discount mode the typed selection is
// compared with the real balances of the ticked rows: with 80,00 ticked, 90,00 is refused and the
// field goes back to 80,00.
void TFrmReceberParcial::EdtSomaChequeExit() {
    if (!reescrever(EdtSomaCheque)) return;
    if (!modoDesconto_) return;
    Currency soma;
    for (int i = 0; i < CheckListBox1->count(); ++i)
        if (marcada(i)) soma += parcelaDaLinha(i).saldo;
    // A discounted selection is never above the ticked balances.
    if (valorOuZero(EdtSomaCheque) > soma) {
        aviso(QStringLiteral("O valor da seleção não pode ser maior que a soma das parcelas selecionadas."),
              QStringLiteral("Atenção"));
        EdtSomaCheque->setText(soma.formatar(2));
        EdtSomaCheque->setFocus();
    }
}

// Common exit for the tender fields. The four that go through a bank also decide whether bank and
// account are needed; the credit has its own limit.
void TFrmReceberParcial::tenderExit(QLineEdit* e) {
    if (!reescrever(e)) return;
    if (e == EdtDeposito || e == EdtBoleto || e == edtTransf || e == edtPix) habilitarContaBancaria();
    if (e == EdtCredito) EdtCreditoExit();
}

void TFrmReceberParcial::EdtCreditoExit() {
    // The limit is the credit shown on the label, as last read from the database. The value is not
    // corrected, only refused by sending the focus back. The context can switch this check off.
    if (!ctx_.creditoSemConferencia && valorOuZero(EdtCredito) > lerValor(LblCredito->text()).value_or(Currency())) {
        semEnterComoTab([] {
            return ui::aviso(TBaixaParcelas::mensagemCreditoMaior(), QStringLiteral("Aviso"));
        });
        EdtCredito->setFocus();
    }
}

// Works from the sum of the four banking tenders and not from the field just left, so clearing the
// PIX amount keeps the account open while a deposit is still typed. At zero the choice is erased
// as well, so that no account goes along with a settlement that has no banking part.
void TFrmReceberParcial::habilitarContaBancaria() {
    const Currency banco = valorOuZero(EdtBoleto) + valorOuZero(EdtDeposito) + valorOuZero(edtTransf) +
                           valorOuZero(edtPix);
    const bool usa = !banco.eZero();
    if (!usa) {
        CbnmBanco->setCurrentIndex(-1);
        CbConta->clear();
    }
    CbnmBanco->setEnabled(usa);
    CbConta->setEnabled(usa);
}

void TFrmReceberParcial::CbnmBancoChange() {
    CbConta->clear();
    const QString item = CbnmBanco->currentText();
    if (item.trimmed().isEmpty()) return;
    db::Query q(*ctx_.conexao);
    q.setSQL(QStringLiteral("Select C.nrConta N_Conta, C.cdConta, B.cdBanco N_Banco From Conta C {NOLOCK} Inner Join "
                            "Banco B {NOLOCK} on (C.cdBanco = B.cdBanco) Where C.cdBanco = :BANCO and ") +
             agenciaSql(QStringLiteral("C.nrAgencia")) +
             QStringLiteral(" = :AGENCIA and C.ativo = 1 Order By C.nrConta, C.cdConta"));
    q.param(QStringLiteral("BANCO"), pegaCampoDelimitado(item, QStringLiteral("|"), 2).toInt());
    q.param(QStringLiteral("AGENCIA"), pegaCampoDelimitado(item, QStringLiteral("|"), 3));
    q.open();
    preencherListaComColunas(q, CbConta, 2);
    // The first account is preselected, so an active account is there without a further choice;
    // with none the box stays empty, which the confirmation refuses when bank control is on.
    CbConta->setCurrentIndex(CbConta->count() > 0 ? 0 : -1);
}

void TFrmReceberParcial::BtnJurosClick() {
    if (recusadoEmDuvida()) return;
    if (lerValor(EdtTotal->text()).value_or(Currency()).eZero()) {
        ui::mostrar({QStringLiteral("O valor dos documentos desse cliente, tem que ser maior que zero."),
                     QStringLiteral("Atenção"), ui::Icone::Informacao, ui::Botoes::Ok, ui::Resposta::Ok});
        return;
    }
    // A true answer means the balances may have changed, so all the customer's instalments are
    // listed again, without the filter by entry and without ticks.
    if (ctx_.posBaixa->calcularJuros(this)) montaParcelas(codigoDoCliente(), QString());
}

bool TFrmReceberParcial::eventFilter(QObject* alvo, QEvent* evento) {
    if (evento->type() == QEvent::FocusIn) {
        // An amount field is entered with its text selected, by a click too
        // (after the press has placed the cursor): what is typed replaces
        // the 0,00.
        for (QLineEdit* e : {EdtSomaCheque, EdtBaixa, EdtAcrescimo, EdtDinheiro, EdtBoleto, edtTransf, edtPix,
                             EdtDeposito, EdtChequeV, EdtChequeP, EdtCredito, edtCartao})
            if (alvo == e) {
                QPointer<QLineEdit> campo = e;
                // The selection waits for the next turn of the event loop, because the mouse press
                // that gave the focus would place the cursor afterwards and undo it. By then the
                // focus may have moved on, which is why it is tested again.
                QTimer::singleShot(0, e, [campo] {
                    if (campo && campo->hasFocus()) campo->selectAll();
                });
            }
    }
    // In doubt no input reaches the form (its gate); a focus that moves all
    // the same (the window deactivated) runs no exit handler.
    if (evento->type() == QEvent::FocusOut && !ocupado_ && !emDuvida_) {
        const auto motivo = static_cast<QFocusEvent*>(evento)->reason();
        // Opening a popup or switching to another window is not leaving the field: the operator
        // will come back to it, and half-typed text must not be judged yet.
        if (motivo == Qt::PopupFocusReason || motivo == Qt::ActiveWindowFocusReason) return false;
        ocupado_ = true;
        try {
            // The fields with rules of their own are tested first; any other line edit under this
            // filter is treated as a tender. Installing the filter on a text field would therefore
            // have its content rewritten as an amount.
            if (alvo == EdtCdCliente)
                EdtCdClienteExit();
            else if (alvo == CbxCliente)
                CbxClienteExit();
            else if (alvo == EdtBaixa)
                EdtBaixaExit();
            else if (alvo == EdtAcrescimo)
                EdtAcrescimoExit();
            else if (alvo == EdtSomaCheque)
                EdtSomaChequeExit();
            else if (auto* e = qobject_cast<QLineEdit*>(alvo))
                tenderExit(e);
        } catch (const std::exception& e) {
            // Some handlers query the database, and an exception must not leave an event filter,
            // since Qt's event loop does not carry it. Catching it here also lets the flag below
            // be reset.
            ui::erro(mensagemDe(e));
        }
        ocupado_ = false;
    }
    return QDialog::eventFilter(alvo, evento);
}

// --- the store -----------------------------------------------------------------------------

TRecebimentoBaixa TFrmReceberParcial::recebimentoDaTela() const {
    // Reads the tenders as they stand. It refuses nothing; limits and sums are the business of the
    // exit handlers and conferirEPerguntar.
    TRecebimentoBaixa t;
    t.dinheiro = valorOuZero(EdtDinheiro);
    t.chequeVista = valorOuZero(EdtChequeV);
    t.chequePrazo = valorOuZero(EdtChequeP);
    t.deposito = valorOuZero(EdtDeposito);
    t.credito = valorOuZero(EdtCredito);
    t.boleto = valorOuZero(EdtBoleto);
    t.transferencia = valorOuZero(edtTransf);
    t.pix = valorOuZero(edtPix);
    t.cartao = valorOuZero(edtCartao);
    return t;
}

// Takes a snapshot of screen and context, so that store and later steps do not depend on widgets
// that may change meanwhile. It throws when the customer code is no number or the date can't be
// taken; the caller reports that before anything is written.
TDadosBaixa TFrmReceberParcial::dadosDaTela() const {
    TDadosBaixa d;
    bool ok = false;
    d.cdPessoa = EdtCdCliente->text().trimmed().toInt(&ok);
    if (!ok) throw Excecao(QStringLiteral("'") + EdtCdCliente->text() + QStringLiteral("' não é um código de cliente válido."));
    d.textoCliente = CbxCliente->currentText();
    d.dataBaixa = DtBaixas->dataOuFalha(QStringLiteral("da baixa"));
    d.dataNegocio = ctx_.diaDoNegocio();
    d.obs = EdtObs->text();
    d.valorBaixa = valorOuZero(EdtBaixa);
    d.acrescimo = valorOuZero(EdtAcrescimo);
    d.selecao = valorOuZero(EdtSomaCheque);
    d.modoDesconto = modoDesconto_;
    // Every listed instalment goes along, not just the ticked ones; marcada tells them apart. The
    // copies keep the balances the operator saw, which is what parcelasMudadasPorOutroCaixa later
    // compares with.
    for (int i = 0; i < CheckListBox1->count(); ++i) {
        TParcelaAberta p = parcelaDaLinha(i);
        p.marcada = marcada(i);
        d.parcelas.push_back(p);
    }
    d.recebido = recebimentoDaTela();
    d.nrConta = pegaCampoDelimitado(CbConta->currentText(), QStringLiteral("|"), 1);
    d.cdConta = pegaCampoDelimitado(CbConta->currentText(), QStringLiteral("|"), 2);
    d.controleBancario = usaControleBancario;
    d.ultimoLancamentoMarcado = ultimoLancamentoMarcado;
    d.operador = ctx_.codigoOperador.trimmed().toInt();
    d.turno = ctx_.turno;
    d.caixa = ctx_.caixa;
    d.baixaAutomaticaCredito = ctx_.baixaAutomaticaCredito;
    d.creditoDoCliente = lerValor(LblCredito->text()).value_or(Currency());
    d.creditoSemConferencia = ctx_.creditoSemConferencia;
    d.valorBruto = ctx_.valorBruto;
    return d;
}

// The checks that ask the operator; false ends the click.
bool TFrmReceberParcial::conferirEPerguntar(Currency valor, Currency acrescimo, const TRecebimentoBaixa& t) {
    // The account is asked for only when money goes through a bank, and this check comes first,
    // before any question is put to the operator.
    if (usaControleBancario && CbConta->currentText().trimmed().isEmpty() && t.bancario() > Currency()) {
        ui::mostrar({TBaixaParcelas::mensagemContaBancaria(), QStringLiteral("Aviso"), ui::Icone::Aviso});
        return false;
    }
    const Currency soma = t.soma().arredondada(2);
    const Currency devido = (valor + acrescimo).arredondada(2);
    // More was received than is due. With 60,00 to settle and 70,00 in tenders, "Sim" writes 10,00
    // as surcharge. The excess is measured against the amount without any earlier surcharge,
    // because the new value replaces that one instead of adding to it.
    if (valor > Currency() && soma > devido) {
        const ui::Resposta r = ui::mostrar(
            {QStringLiteral("A soma dos valores digitados é maior que o valor para baixa!\r\nDeseja colocar o valor "
                            "adicional como um acrescimo?\r\n"),
             QStringLiteral("Atenção"), ui::Icone::Aviso, ui::Botoes::SimNaoCancelar, ui::Resposta::Cancelar});
        if (r == ui::Resposta::Sim) {
            EdtAcrescimo->setText((soma - valor).formatar(2));
        } else if (r == ui::Resposta::Nao) {
            ui::aviso(TBaixaParcelas::mensagemSomaDiverge());
        }
        // Even "Sim" ends the click: the operator sees the surcharge on the screen and has to
        // confirm again with the new figures.
        return false;
    }
    // What is left here is a sum below the amount due, or tenders without an amount to settle.
    // From this point on tenders and debt agree to the cent.
    if (soma != devido) {
        ui::aviso(TBaixaParcelas::mensagemSomaDiverge());
        return false;
    }
    // The date field has to hold a valid date before it is read and compared below.
    if (!TCampoData::conferidas({{DtBaixas, QStringLiteral("da baixa")}})) return false;
    const QString dataNegocio = ctx_.diaDoNegocio().toString(QStringLiteral("dd/MM/yyyy"));
    const QString dataBaixa = DtBaixas->date().toString(QStringLiteral("dd/MM/yyyy"));
    if (dataNegocio != dataBaixa &&
        !ui::pergunta(QStringLiteral("A data da baixa e a data atual estão diferentes. Deseja continuar mesmo "
                                     "assim?\r \rData atual --> ") +
                      dataNegocio + QStringLiteral("\r") + QStringLiteral("Data baixa --> ") + dataBaixa))
        return false;
    // Sum and debt also agree when both are zero, so an empty form passes the checks above and is
    // stopped here.
    if (devido <= Currency()) {
        ui::aviso(QStringLiteral("Digite um valor naior que 0 (zero) para a baixa"));
        return false;
    }
    if (valor > valorOuZero(EdtTotal)) {
        ui::aviso(TBaixaParcelas::mensagemMaiorQueParcelas());
        return false;
    }
    // A selection different from the amount means that some instalment is not paid in full, or is
    // left at 0,00 by the single-instalment case in selecionarParcelasPeloValor. It may be
    // intended, so it is asked and not refused.
    if (valorOuZero(EdtSomaCheque) != valor &&
        !ui::pergunta(QStringLiteral("Uma das parcelas terá baixa parcial...  Confirmar assim mesmo?")))
        return false;
    return true;
}

QString TFrmReceberParcial::arquivoEmDuvida() const {
    // Writing, finding at start-up and deleting all go through this one path; changing it would
    // leave a file already kept behind, unseen.
    return arquivoDePendencia(ctx_.pastaDoCaixa, nomeArquivoEmDuvida());
}

QString TFrmReceberParcial::mensagemEmDuvida() const {
    return emDuvida_ ? mensagemEscritaEmDuvida(aBaixa(emDuvida_->dados), QStringLiteral("foi gravada")) : QString();
}

// Guard for the commands that would change the selection: true means a settlement is in doubt, the
// operator has been told, and the caller must return at once.
bool TFrmReceberParcial::recusadoEmDuvida() {
    if (!emDuvida_) return false;
    aviso(mensagemEmDuvida());
    return true;
}

// Finds out what became of the settlement in emDuvida_, which must be set. It returns false while
// the answer is still unknown and true once it is known, whether stored or not. aoAbrir separates
// the start of the form, where interrupted steps are resumed and the form stays open, from F2,
// where a stored settlement ends the form.
bool TFrmReceberParcial::resolverEmDuvida(QDeadlineTimer prazo, bool aoAbrir) {
    // A COMMIT that was answered needs no look-up: it is stored.
    const db::SituacaoOperacao s = emDuvida_->plano.confirmada
                                       ? db::SituacaoOperacao::Gravada
                                       : consultarEscrita(*ctx_.conexao, emDuvida_->plano.escrita.operacao, prazo);
    if (s == db::SituacaoOperacao::EmDuvida) {
        // Nothing is released: emDuvida_ and the file stay, so the form remains closed to input
        // and F2 asks the database again.
        ui::mostrar({mensagemEmDuvida(), QStringLiteral("Aviso"), ui::Icone::Aviso});
        return false;
    }
    // The settlement is moved to a local and emDuvida_ emptied before going on, because the entry
    // gate tests emDuvida_. Left filled, it would also hold back the cheque and card dialogs
    // opened below.
    TBaixaEmDuvida b = std::move(*emDuvida_);
    emDuvida_.reset();
    if (s == db::SituacaoOperacao::NaoGravada) {
        // Without a stored settlement there are no steps to resume, so the file goes; left behind,
        // it would raise the same doubt at the next start.
        apagarPendencia(arquivoEmDuvida());
        // The same operation may be tried again: nothing of it is stored.
        operacao_ = b.plano.escrita.operacao;
        ui::mostrar({mensagemEscritaNaoGravada(aBaixa(b.dados), QStringLiteral("foi gravada"),
                                               aoAbrir ? QStringLiteral("Faça a baixa de novo.")
                                                       : QStringLiteral("Pressione F2 para gravar a baixa novamente."),
                                               b.plano.escrita.momento),
                     QStringLiteral("Aviso"), ui::Icone::Aviso});
        return true;
    }
    // Stored: what follows the commit runs now, each step once.
    operacao_ = {};
    // depoisDaGravacao and oferecerRecibo take receipt number and entry from ultimaBaixa_, not
    // from b, so it has to be set before either is called.
    ultimaBaixa_ = b.resultado;
    auxiliarAcrescimo = ultimaBaixa_.auxiliarAcrescimo;
    if (aoAbrir) {
        // Concluded already (a stop before the file went): nothing is left.
        bool concluida = false;
        try {
            // A failed query counts as not concluded: the steps are then examined one by one
            // instead of the file being thrown away.
            concluida = operacaoConcluida(*ctx_.conexao, b.plano.escrita.operacao);
        } catch (const std::exception& e) {
            qCWarning(logBaixa) << "Conclusão da baixa" << b.resultado.numeroDoRecibo << ":" << mensagemDe(e);
        }
        if (concluida) {
            apagarPendencia(arquivoEmDuvida());
            return true;
        }
        // A step stored under its own key before the stop is done: not
        // named, not run again.
        for (const QString& passo : {PASSO_CHEQUES, PASSO_CARTAO}) {
            // Each step is asked for under the key kept in the file. If the stop came after the
            // cheques were stored but before the plan was marked, the key is found and the step is
            // marked now. If the query fails, the step stays open and runs with the same key.
            if (!b.plano.falta(passo)) continue;
            try {
                if (chaveGravada(*ctx_.conexao, operacaoDoPasso(b.plano.escrita.dados, passo, ctx_.caixa).chave))
                    marcarPasso(b.plano, passo);
            } catch (const std::exception& e) {
                qCWarning(logBaixa) << "Passo" << passo << "da baixa" << b.resultado.numeroDoRecibo << ":"
                                    << mensagemDe(e);
            }
        }
        const QString oQue =
            aBaixa(b.dados) + QStringLiteral(" (recibo ") + b.resultado.numeroDoRecibo + QLatin1Char(')');
        // Told once: stored (when the file did not know it yet), and what is
        // done now; said after the cheques and the card part ran (a card form
        // left, or cheques not registered, are told as pending, never as
        // done), before the receipt is offered.
        const QStringList faltam = b.plano.faltam();
        // Both values are taken before depoisDaGravacao runs, because it marks the steps in the
        // same plan; read afterwards, nothing would be missing any more.
        const bool confirmada = b.plano.confirmada;
        const Currency cartao = b.dados.recebido.cartao;
        // Restores the print choices made when the settlement was confirmed. oferecerRecibo reads
        // the check boxes, which at this point show the defaults of a new form.
        CbImprime->setChecked(b.imprimir);
        CheckBox1->setChecked(b.imprimirRestante);
        depoisDaGravacao(b, [&](const QStringList& naoFeitos, const QStringList& semNada,
                                const QStringList& emDuvida) {
            // A settlement already known as stored and with no step left needs no message; the
            // file had merely outlived its work.
            if (confirmada && faltam.isEmpty()) return;
            QStringList feitos;
            QStringList pendentes;
            QStringList duvidosos;
            // Sorts the resumed steps for the message: nothing to do is left out, a card store
            // without an answer is doubtful, a step that failed is pending, the rest is done. The
            // receipt appears in none of the three lists, since it comes after this call, and so
            // is named among the steps carried out now.
            for (const QString& passo : faltam) {
                if (semNada.contains(passo)) continue;
                if (emDuvida.contains(passo))
                    duvidosos << nomeDoPasso(passo) + QStringLiteral(" de R$ ") +
                                     decimal::formatarMoeda(cartao, true);
                else if (!naoFeitos.contains(passo))
                    feitos << nomeDoPasso(passo);
                else if (passo == PASSO_CARTAO)
                    pendentes << nomeDoPasso(passo) + QStringLiteral(" de R$ ") + decimal::formatarMoeda(cartao, true);
                else
                    pendentes << nomeDoPasso(passo);
            }
            QString texto = mensagemPassosRetomados(oQue, QStringLiteral("foi gravada"), feitos, confirmada);
            if (!pendentes.isEmpty()) {
                // Drops the closing full stop so that the sentence can go on with the pending
                // steps; the added part ends with its own.
                texto.chop(1);
                texto += (pendentes.size() == 1 ? QStringLiteral("; ficou pendente: ")
                                                 : QStringLiteral("; ficaram pendentes: ")) +
                         pendentes.join(QStringLiteral(" e ")) + QLatin1Char('.');
            }
            // Only the card part is ever in doubt here.
            if (!duvidosos.isEmpty()) {
                texto.chop(1);
                texto += QStringLiteral("; não se sabe se ") + duvidosos.join(QStringLiteral(" e ")) +
                         QStringLiteral(" foi gravado: ele será conferido quando o recebimento em cartão for "
                                        "aberto de novo.");
            }
            aviso(texto);
        });
        // The form is not closed here: this runs inside the constructor, and the operator opened
        // the form to make another settlement.
        return true;
    }
    EdtAcrescimo->setText(ZERO);
    // Reached by F2 after a lost answer. From here the ending is the same as for a store that was
    // answered: run the steps, then close.
    depoisDaGravacao(b);
    accept();
    return true;
}

// The confirmation in order: resolve a doubt if there is one, finish the field being typed, check
// and ask, copy the screen, store, and run what follows the commit. Up to the store, any refusal
// leaves the screen open and the database untouched.
void TFrmReceberParcial::BtnConfirmarClick() {
    // In doubt, F2 only looks the settlement up again.
    if (emDuvida_) {
        resolverEmDuvida(db::prazoDaConsulta(*ctx_.conexao), false);
        return;
    }
    // An amount still being typed is taken as leaving its field takes it
    // (at the cent, halves away from zero; the amount to settle choosing the
    // instalments it covers): F2 confirms what the screen shows then, never
    // the raw text. A field its exit refuses keeps the focus, and F2 stops.
    if (auto* campo = qobject_cast<QLineEdit*>(focusWidget())) {
        const QList<QLineEdit*> valores{EdtBaixa,    EdtAcrescimo, EdtSomaCheque, EdtDinheiro, EdtChequeV,
                                        EdtChequeP,  EdtDeposito,  EdtCredito,    EdtBoleto,   edtTransf,
                                        edtPix,      edtCartao};
        if (valores.contains(campo) && !campo->isReadOnly() && campo->isEnabled()) {
            // Taking the focus away runs the field's exit handler at once, through eventFilter. A
            // handler that refuses the value sets the focus back, so hasFocus() right afterwards
            // tells whether to stop. If it was accepted, the focus is returned so the operator
            // finds the cursor where it was.
            campo->clearFocus();
            if (campo->hasFocus()) return;
            campo->setFocus();
        }
    }
    // Read only after the pending field has been finished; earlier it would carry the amount as it
    // was before rounding.
    const TRecebimentoBaixa t = recebimentoDaTela();
    const bool ativo = processaMsgAtivo();
    NaoProcessaMsg();
    const bool seguir = conferirEPerguntar(valorOuZero(EdtBaixa), valorOuZero(EdtAcrescimo), t);
    if (ativo) ProcessaMsg();
    if (!seguir) return;

    vTotalSelecao = Currency();
    for (int i = 0; i < CheckListBox1->count(); ++i)
        if (marcada(i)) vTotalSelecao += parcelaDaLinha(i).saldo;
    auxiliarAcrescimo = Currency();
    TDadosBaixa d;
    try {
        d = dadosDaTela();
    } catch (const std::exception& e) {
        ui::erro(mensagemDe(e));
        return;
    }
    // Blocks a second confirmation while the store runs, by mouse and by F2 alike. Every way out
    // of the code below has to enable it again.
    BtnConfirmar->setEnabled(false);
    // One deadline for the store and, when its answer is lost, the look-up.
    const QDeadlineTimer prazo = db::prazoDaConsulta(*ctx_.conexao);
    // A key left by an attempt that failed is used again, so if that attempt did reach the
    // database, the repeat is recognised as already stored instead of settling twice. It is
    // emptied once a settlement is known to be stored, and only then does the next one get a new
    // key.
    if (operacao_.vazia()) operacao_ = db::novaOperacao(QStringLiteral("BAIXA"), ctx_.caixa, QString::number(d.cdPessoa));
    // What follows the commit, kept beside the till from before the COMMIT
    // until it is done; the cheques and the card part get keys of their own.
    TBaixaEmDuvida b;
    b.dados = d;
    b.imprimir = CbImprime->isChecked();
    b.imprimirRestante = CheckBox1->isChecked();
    b.plano.arquivo = arquivoEmDuvida();
    b.plano.passos = passosDaBaixa(d);
    // The keys of the steps are created before the store and written with the plan, so a restart
    // finds the same ones. A key is made only for a step the settlement has; the receipt gets
    // none.
    QJsonObject chaves;
    for (const QString& passo : {PASSO_CHEQUES, PASSO_CARTAO})
        if (b.plano.passos.contains(passo))
            chaves.insert(QStringLiteral("chave_") + passo, db::novaOperacao(QString(), ctx_.caixa).chave);
    bool planoGuardado = false;
    try {
        TBaixaParcelas store(*ctx_.conexao, ctx_.registro);
        store.operacao = &operacao_;
        // Runs within gravar, when the result is known but not yet committed. That is the only
        // moment at which the file can hold the receipt number and still exist before the COMMIT.
        // planoGuardado turns true only after the file is written, and the handlers below touch
        // the file only then.
        store.antesDoCommit = [&](const TResultadoBaixa& r) {
            QJsonObject dados = emJson(d, r);
            dados.insert(QStringLiteral("imprimir"), b.imprimir);
            dados.insert(QStringLiteral("imprimirRestante"), b.imprimirRestante);
            for (auto it = chaves.constBegin(); it != chaves.constEnd(); ++it) dados.insert(it.key(), it.value());
            b.plano.escrita = {operacao_, dados};
            guardarPlano(b.plano);
            planoGuardado = true;
            if (ctx_.antesDoPasso) ctx_.antesDoPasso(QStringLiteral("commit"));
        };
        ultimaBaixa_ = store.gravar(d);
    } catch (const ErroBaixaEmDuvida& e) {
        // Its file (written before the COMMIT) keeps it until the look-up
        // settles it, here or at the next start of the form; it now says the
        // answer was lost.
        if (planoGuardado) marcarSemResposta(b.plano);
        BtnConfirmar->setEnabled(true);
        // gravar did not return, so the result comes from the exception; the steps need its
        // receipt number and entry if the look-up finds the settlement stored.
        b.resultado = e.resultado;
        emDuvida_ = std::move(b);
        // Uses what remains of the deadline set before the store, so a dead server does not make
        // the operator wait the full time twice.
        resolverEmDuvida(prazo, false);
        return;
    } catch (const std::exception& e) {
        BtnConfirmar->setEnabled(true);
        // Rolled back: nothing of it is stored, nothing follows.
        if (planoGuardado) apagarPendencia(arquivoEmDuvida());
        if (db::operacaoJaGravada(e)) {
            // An earlier attempt of this very settlement took.
            operacao_ = {};
            aviso(QStringLiteral("Esta baixa já estava gravada; nada foi gravado de novo."));
            accept();
            return;
        }
        QString mensagem = mensagemDe(e);
        // Only a conflict with another till gets the list of changed balances, since only then has
        // reading the instalments again something to explain. The mensagem is compared as text, so
        // both sides must use the same function.
        if (mensagem == TBaixaParcelas::mensagemConcorrencia()) mensagem += parcelasMudadasPorOutroCaixa(d);
        ui::mostrar({QStringLiteral("Não foi possivel salvar os dados!\r") + mensagem, QStringLiteral("Erro"),
                     ui::Icone::Erro});
        return;
    }
    // A stop at this point leaves a stored settlement whose file does not say so. The next start
    // then looks the operation up by its key; once the plan is marked as confirmed, that look-up
    // is skipped.
    if (ctx_.antesDoPasso) ctx_.antesDoPasso(QStringLiteral("confirmacao"));
    marcarConfirmada(b.plano);
    b.resultado = ultimaBaixa_;
    operacao_ = {};
    BtnConfirmar->setEnabled(true);
    auxiliarAcrescimo = ultimaBaixa_.auxiliarAcrescimo;
    EdtAcrescimo->setText(ZERO);
    depoisDaGravacao(b);
    accept();
}

// Runs the steps still missing in the plan, for a fresh settlement as well as for one resumed at
// start-up. ultimaBaixa_ must already hold the result. Nothing here can undo the settlement: a
// failing step is told, logged and counted, and the next one goes on. antesDoRecibo, when given,
// receives the outcome of cheques and card before the receipt is offered.
void TFrmReceberParcial::depoisDaGravacao(
    TBaixaEmDuvida& b,
    const std::function<void(const QStringList& naoFeitos, const QStringList& semNada, const QStringList& emDuvida)>&
        antesDoRecibo) {
    const TDadosBaixa& d = b.dados;
    TPlanoDepoisDoCommit& plano = b.plano;
    const QJsonObject& chaves = plano.escrita.dados;
    // The steps that ran and were not done (told as pending), and those with
    // nothing to do (not told).
    QStringList naoFeitos;
    QStringList semNada;
    QStringList emDuvida;   // the card part whose store had no answer to its COMMIT
    // 1. The cheques, when the installation registers them.
    const Currency cheques = d.recebido.cheques();
    if (plano.falta(PASSO_CHEQUES) && ctx_.antesDoPasso) ctx_.antesDoPasso(PASSO_CHEQUES);
    if (plano.falta(PASSO_CHEQUES)) {
        // Whether the installation registers cheques: unknown when it cannot
        // be read, and then the cheques are told as not registered.
        QString campo4;
        QString semConfiguracao;
        try {
            db::Query q(*ctx_.conexao);
            q.setSQL(db::sqlConfiguracao(QStringLiteral("CAMPO_4")));
            q.open();
            if (!q.eof()) campo4 = q.campo(0).asString().trimmed().toUpper();
        } catch (const std::exception& e) {
            semConfiguracao = mensagemDe(e);
            qCWarning(logBaixa) << "Configuração dos cheques da baixa" << ultimaBaixa_.numeroDoRecibo << ":"
                                << semConfiguracao;
        }
        // An unreadable configuration is not taken as "no cheques": that would drop the
        // registration without a word.
        if (!semConfiguracao.isEmpty()) {
            naoFeitos << PASSO_CHEQUES;
            ui::aviso(QStringLiteral("A baixa foi gravada (recibo ") + ultimaBaixa_.numeroDoRecibo +
                      QStringLiteral("), mas os cheques não foram registrados. Registre-os no cadastro de "
                                     "cheques.\rMotivo: ") +
                      semConfiguracao);
        } else if (campo4 == u"S") {
            // The dialog gets the business day of the settlement and the step's own key from the
            // plan, not values of the moment, so a resumed registration carries the same data as
            // the first attempt.
            TDadosLiquidacaoCheques dados;
            dados.cdPessoa = d.cdPessoa;
            dados.dsVendedor = d.textoCliente;
            dados.codigoOperador = ctx_.codigoOperador;
            dados.textoBarraDeStatus = ctx_.textoBarraDeStatus;
            dados.dataServidor = d.dataNegocio.toString(QStringLiteral("dd/MM/yyyy"));
            dados.operacao = operacaoDoPasso(chaves, PASSO_CHEQUES, ctx_.caixa);
            // A key the dialog takes in place of the step's (claimed by the
            // look-up of its store in doubt) is the step's key from then on.
            dados.guardarChave = [&plano](const db::Operacao& op) {
                return guardarChaveDoPasso(plano, QStringLiteral("chave_") + PASSO_CHEQUES, op.chave);
            };
            // Starts as false, so a dialog that is left, or that throws, counts as not registered
            // and leads to the warning below.
            bool gravados = false;
            try {
                if (ctx_.registrarCheques) {
                    gravados = ctx_.registrarCheques(this, cheques, dados);
                } else {
                    TfrmCheque dlg(this, cheques, *ctx_.conexao, dados);
                    dlg.exec();
                    gravados = dlg.registrados();
                }
            } catch (const std::exception& e) {
                qCWarning(logBaixa) << "Cheques da baixa" << ultimaBaixa_.numeroDoRecibo << ":" << mensagemDe(e);
            }
            if (!gravados) {
                naoFeitos << PASSO_CHEQUES;
                ui::aviso(QStringLiteral("A baixa foi gravada (recibo ") + ultimaBaixa_.numeroDoRecibo +
                          QStringLiteral("), mas os cheques não foram registrados. Registre-os no cadastro de "
                                         "cheques."));
            }
        } else {
            // The installation does not register cheques: the step is finished without having done
            // anything, and the resume message does not mention it.
            semNada << PASSO_CHEQUES;
        }
        // Marked whatever the outcome. A failed registration is handed to the operator by the
        // warning and is not tried again at the next start, where it could double cheques entered
        // by hand in the meantime.
        marcarPasso(plano, PASSO_CHEQUES);
    }
    // 2. The card part.
    if (plano.falta(PASSO_CARTAO) && ctx_.antesDoPasso) ctx_.antesDoPasso(PASSO_CARTAO);
    if (plano.falta(PASSO_CARTAO)) {
        // The pessimistic start value covers an exception from lancarCartao: the card part is then
        // listed as pending.
        SituacaoRecebivel situacao = SituacaoRecebivel::NaoGravado;
        // A key the card form takes in place of the step's (claimed by the
        // look-up of its store in doubt) is the step's key from then on.
        const auto guardarChave = [&plano](const db::Operacao& op) {
            return guardarChaveDoPasso(plano, QStringLiteral("chave_") + PASSO_CARTAO, op.chave);
        };
        try {
            situacao = ctx_.posBaixa->lancarCartao(d.recebido.cartao, ultimaBaixa_.lancamentoDaParcela.left(12),
                                                  d.cdPessoa, d.dataNegocio,
                                                  operacaoDoPasso(chaves, PASSO_CARTAO, ctx_.caixa), guardarChave);
        } catch (const std::exception& e) {
            qCWarning(logBaixa) << "Cartão da baixa" << ultimaBaixa_.numeroDoRecibo << ":" << mensagemDe(e);
            ui::aviso(QStringLiteral("A baixa foi gravada (recibo ") + ultimaBaixa_.numeroDoRecibo +
                      QStringLiteral("), mas o recebimento em cartão de R$ ") + d.recebido.cartao.formatar(2) +
                      QStringLiteral(" não foi lançado e ficou pendente. Motivo: ") + mensagemDe(e));
        }
        // Doubt is kept apart from failure: the amount may have been stored, so telling the
        // operator it is pending could lead to a second launch.
        if (situacao == SituacaoRecebivel::EmDuvida) {
            emDuvida << PASSO_CARTAO;
            qCWarning(logBaixa) << "Recebimento em cartão em dúvida do recibo" << ultimaBaixa_.numeroDoRecibo;
        } else if (situacao == SituacaoRecebivel::NaoGravado) {
            naoFeitos << PASSO_CARTAO;
            qCWarning(logBaixa) << "Recebimento em cartão pendente do recibo" << ultimaBaixa_.numeroDoRecibo;
        }
        // Like the cheques, the card step is marked in all three outcomes; the logs and messages
        // carry what is still open.
        marcarPasso(plano, PASSO_CARTAO);
    }
    // Only the resume at start-up passes this function. After a normal confirmation it is empty
    // and the operator has already seen the single warnings.
    if (antesDoRecibo) antesDoRecibo(naoFeitos, semNada, emDuvida);
    // 3. The receipt: marked before it is offered (a stop while printing
    // never prints it twice).
    if (plano.falta(PASSO_RECIBO)) {
        if (ctx_.antesDoPasso) ctx_.antesDoPasso(PASSO_RECIBO);
        marcarPasso(plano, PASSO_RECIBO);
        oferecerRecibo(d);
    }
    // The settlement concluded: its file goes.
    try {
        concluirPlano(*ctx_.conexao, plano);
    } catch (const std::exception& e) {
        // A failure here is only logged, since settlement and steps are done. If the file
        // survives, the next start finds no step left to run in it.
        qCWarning(logBaixa) << "Conclusão da baixa" << ultimaBaixa_.numeroDoRecibo << ":" << mensagemDe(e);
    }
}

// Offers the receipt according to the check boxes on the screen. With CbImprime off it only
// confirms the settlement.
void TFrmReceberParcial::oferecerRecibo(const TDadosBaixa& d) {
    if (!CbImprime->isChecked()) {
        ui::mostrar({QStringLiteral("Baixa Ok!"), QStringLiteral("Confirmação"), ui::Icone::Pergunta});
        return;
    }
    if (!ui::pergunta(QStringLiteral("Deseja imprimir o recibo?"))) return;
    bool quarenta = false;
    // The paper is asked for unless the printer model begins with "ECF"; in that case quarenta
    // stays false and no question appears.
    if (!ctx_.modeloImpressora.trimmed().toUpper().startsWith(QStringLiteral("ECF")))
        quarenta = ui::pergunta(
            QStringLiteral("Selecione Sim para imprimir no papel 40 colunas ou Não impressora papel A4."));
    try {
        ctx_.posBaixa->imprimirRecibo(ultimaBaixa_, d, quarenta, CheckBox1->isChecked());
    } catch (const std::exception& e) {
        // A printing failure ends here. The message says first that the settlement is stored, so
        // that the operator does not enter it again for the sake of the receipt.
        ui::erro(QStringLiteral("A baixa foi gravada, mas o recibo não foi impresso. Motivo: ") + mensagemDe(e));
    }
}
