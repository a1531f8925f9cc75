/*
 * Asks for the quantity of the next item, by keyboard or from a scale, and writes it into the
 * quantity field of the main screen. While the dialog is open a timer polls the scale through a
 * replaceable reader and shows each weight in the edit; the first typed key stops the timer, so
 * from then on the operator's text stands. Enter validates and normalises the text before handing
 * it over, and Esc puts a neutral quantity in its place. Which main-screen field is read and
 * written depends on the tab in front there.
 */
#include "sale/dialogs/FrmQuantidade.h"

#include "core/Funcoes.h"
#include "core/TeclaEnter.h"
#include "platform/Excecao.h"
#include "platform/money/Currency.h"
#include "platform/ui/Mensagem.h"
#include "devices/InterfaceBalanca.h"
#include "devices/PdvBAL.h"
#include "sale/screen/FrmPrincipal.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QTabWidget>
#include <QTimer>
#include <QVBoxLayout>

TFrmQuantidade* FrmQuantidade = nullptr;

// --- the scale reading -----------------------------------------------------------

namespace {

// Default reader, used until another is installed. It reports three outcomes: a weight as text, a
// failure with a message for the operator, or no reading, which the dialog passes over in silence.
class TLeitorBalancaPadrao : public ILeitorBalanca {
public:
    TLeituraBalanca ler() override {
        TPdvBAL* componente = Principal ? Principal->PdvBAL.get() : nullptr;
        if (!componente) return TLeituraBalanca::semLeitura();
        InterfaceBalanca& interfaceBalanca = balanca();
        if (!interfaceBalanca.configurada()) {
            // On this path the weight arrives as ready text, and its absence means no reading
            // rather than a failure, so the operator sees no message on every tick.
            const std::optional<QString> peso = interfaceBalanca.lerPeso();
            return peso ? TLeituraBalanca::dePeso(*peso) : TLeituraBalanca::semLeitura();
        }
        // A tick handled while the previous reading waits for the scale.
        if (componente->Lendo()) return TLeituraBalanca::semLeitura();
        // The checks below run from the most specific to the least, so the operator gets the
        // message that fits. Exceptions become a failure reading here because the call comes from
        // a timer slot, and Qt does not support exceptions escaping into its event loop.
        try {
            const double peso = componente->LePeso(2000);
            // Told apart from an empty scale: what came is not a weight.
            if (componente->RespostaNaoEPeso())
                return TLeituraBalanca::falha(QStringLiteral(
                    "A balança respondeu algo que não é um peso: pese de novo ou digite a quantidade."));
            if (peso == -9) return TLeituraBalanca::falha(QStringLiteral("Não foi possível ler o peso da balança."));
            // The protocols read a silent line as 0: that is no weight.
            if (componente->UltimaResposta().isEmpty())
                return TLeituraBalanca::falha(QStringLiteral("A balança não respondeu."));
            return TLeituraBalanca::dePeso(formatarFloat(peso, QStringLiteral("0.000")));
        } catch (const std::exception& e) {
            return TLeituraBalanca::falha(QStringLiteral("Não foi possível ler a balança: ") + mensagemDe(e));
        }
    }
};

// Returns a reference to the static pointer, so the getter and the setter below share one slot.
// Null means the default reader.
ILeitorBalanca*& leitorInstalado() {
    static ILeitorBalanca* leitor = nullptr;
    return leitor;
}

// A missing main screen or tab control counts as "not in front", so callers must still test
// Principal before they touch its fields.
bool abaNFeNaFrente() { return Principal && Principal->pgcNFC && Principal->pgcNFC->currentIndex() == 1; }

} // namespace

ILeitorBalanca& leitorBalanca() {
    static TLeitorBalancaPadrao padrao;
    ILeitorBalanca* instalado = leitorInstalado();
    return instalado ? *instalado : padrao;
}

// Returns the previous reader so that a caller can put it back; null restores the default.
// Ownership is not taken: the installed reader must outlive its use here.
ILeitorBalanca* definirLeitorBalanca(ILeitorBalanca* leitor) {
    ILeitorBalanca* anterior = leitorInstalado();
    leitorInstalado() = leitor;
    return anterior;
}

// --- the typed quantity -------------------------------------------------------------

TQuantidadeDigitada lerQuantidadeDigitada(const QString& digitado) {
    const QString texto = digitado.trimmed();
    // Blank input counts as one unit, so Enter on an emptied field confirms 1.
    if (texto.isEmpty()) return {QStringLiteral("1"), {}};
    int marcas = 0;
    int algarismos = 0;
    bool outro = false;
    for (const QChar c : texto) {
        if (c >= QLatin1Char('0') && c <= QLatin1Char('9')) ++algarismos;
        else if (c == QLatin1Char(',') || c == QLatin1Char('.')) ++marcas;
        else outro = true;
    }
    // Tested before the general refusal, so "-2" gets the message about the sign instead of "not a
    // quantity".
    if (texto.contains(QLatin1Char('-')))
        return {std::nullopt, QStringLiteral("A quantidade não pode ser negativa (digitado: «%1»). Digite a quantidade "
                                             "sem o sinal, ou Esc para voltar.")
                                  .arg(texto)};
    // One mark at most, comma or point: "0,735", "0.735" and "5," pass, while "1.234,5" (two
    // marks) and "," (no digit) are refused. Zero passes here and is dealt with in confirmar.
    if (outro || marcas > 1 || algarismos == 0)
        return {std::nullopt, QStringLiteral("«%1» não é uma quantidade. Digite só algarismos, com uma vírgula antes "
                                             "das casas decimais (por exemplo 2 ou 0,735), ou Esc para voltar.")
                                  .arg(texto)};
    return {trocarPontoPorVirgula(texto), {}};
}

// --- the form ------------------------------------------------------------------------

TFrmQuantidade::TFrmQuantidade(QWidget* pai)
    : QDialog(pai, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint) {
    setObjectName(QStringLiteral("FrmQuantidade"));
    setWindowTitle(QStringLiteral("Multiplicar a quantidade  por:"));
    setToolTip(QStringLiteral("Ditite aqui a quantidade para venda deste ítem"));
    setModal(true);
    QPalette fundo = palette();
    fundo.setColor(QPalette::Window, corFundoPrincipal());
    setPalette(fundo);
    setAutoFillBackground(true);

    StaticText2 = new QLabel(QStringLiteral("Digite a quantidade ou coloque o produto na balança"), this);
    StaticText2->setObjectName(QStringLiteral("StaticText2"));
    StaticText2->setAlignment(Qt::AlignCenter);
    StaticText2->setAutoFillBackground(true);
    QPalette banner = StaticText2->palette();
    banner.setColor(QPalette::Window, QColor(0, 78, 152));   // the desktop colour
    banner.setColor(QPalette::WindowText, Qt::white);
    StaticText2->setPalette(banner);
    QFont negrito = StaticText2->font();
    negrito.setBold(true);
    StaticText2->setFont(negrito);

    Label1 = new QLabel(QStringLiteral("X"), this);
    Label1->setObjectName(QStringLiteral("Label1"));
    QFont grande = Label1->font();
    grande.setPointSize(28);
    grande.setBold(true);
    grande.setItalic(true);
    Label1->setFont(grande);
    QPalette marinho = Label1->palette();
    marinho.setColor(QPalette::WindowText, QColor(0, 0, 128));
    Label1->setPalette(marinho);

    EdtQuantidade = new QLineEdit(QStringLiteral("0,000"), this);
    EdtQuantidade->setObjectName(QStringLiteral("EdtQuantidade"));
    QFont digitos = EdtQuantidade->font();
    digitos.setPointSize(24);
    digitos.setBold(true);
    EdtQuantidade->setFont(digitos);
    // The filter sees each key before the edit does, which lets Enter and Esc be taken over and
    // typing stop the scale.
    EdtQuantidade->installEventFilter(this);

    lblBalanca = new QLabel(this);
    lblBalanca->setObjectName(QStringLiteral("lblBalanca"));
    lblBalanca->setWordWrap(true);
    QPalette vermelho = lblBalanca->palette();
    vermelho.setColor(QPalette::WindowText, QColor(192, 0, 0));
    lblBalanca->setPalette(vermelho);

    auto* linha = new QHBoxLayout;
    linha->addWidget(Label1);
    linha->addWidget(EdtQuantidade, 1);
    auto* coluna = new QVBoxLayout(this);
    coluna->addWidget(StaticText2);
    coluna->addLayout(linha);
    coluna->addWidget(lblBalanca);
    setFocusProxy(EdtQuantidade);

    tCapturar = new QTimer(this);
    tCapturar->setObjectName(QStringLiteral("tCapturar"));
    tCapturar->setInterval(1000);
    connect(tCapturar, &QTimer::timeout, this, &TFrmQuantidade::tCapturarTimer);

    FormCreate();
    tCapturar->start();
}

TFrmQuantidade::~TFrmQuantidade() = default;

// Starts from the quantity already on the main screen; without one the "0,000" set in the
// constructor stays. The text is kept so that a failed reading can put it back.
void TFrmQuantidade::FormCreate() {
    if (Principal) {
        QLineEdit* origem = abaNFeNaFrente() ? Principal->EdtQtd : Principal->edtQtdC;
        if (origem) EdtQuantidade->setText(origem->text());
    }
    quantidadeInicial_ = EdtQuantidade->text();
}

bool TFrmQuantidade::capturando() const { return tCapturar->isActive(); }

void TFrmQuantidade::tCapturarTimer() {
    // Reading may let events through, so a tick can arrive while an earlier one is still inside
    // ler(); lendo_ turns it away.
    if (lendo_ || !tCapturar->isActive()) return;
    lendo_ = true;
    // The dialog may be destroyed during the reading. The guarded pointer then turns null, and no
    // member may be touched after that.
    QPointer<TFrmQuantidade> eu(this);
    const TLeituraBalanca leitura = leitorBalanca().ler();
    if (!eu) return;
    lendo_ = false;
    // A key pressed or the dialog closed while the scale was being read: the
    // reading comes too late.
    if (!tCapturar->isActive() || leitura.estado == TLeituraBalanca::Estado::SemLeitura) return;

    ui::bip();
    if (leitura.estado == TLeituraBalanca::Estado::Falha) {
        lblBalanca->setText(leitura.motivo);
        // Drops any weight shown by an earlier tick, so that a stale one is not confirmed. The
        // timer keeps running and the next tick tries again.
        EdtQuantidade->setText(quantidadeInicial_);
        return;
    }
    lblBalanca->clear();
    const std::optional<Currency> peso = Currency::deTexto(leitura.peso);
    if (peso && *peso > Currency()) {
        EdtQuantidade->setText(leitura.peso);
    } else {
        // A zero, negative or unreadable weight becomes one unit, selected so that the first digit
        // typed replaces it.
        EdtQuantidade->setText(QStringLiteral("1,000"));
        EdtQuantidade->selectAll();
    }
}

// Returns true when the key was consumed. Both ways out, confirmar and abandonar, call ProcessaMsg
// to match the NaoProcessaMsg made here; after a refused quantity the dialog stays open without
// that call.
bool TFrmQuantidade::EdtQuantidadeKeyPress(QChar tecla) {
    // A typed quantity is not overwritten by the scale any more.
    tCapturar->stop();
    NaoProcessaMsg();
    if (tecla == QChar(13)) {
        confirmar();
        return true;
    }
    if (tecla == QChar(27)) {
        abandonar();
        return true;
    }
    return false;
}

// Needs Principal, which both callers have checked. The order matters: the focus must end on
// edtCodigoC.
void TFrmQuantidade::focarCodigoDaVenda() {
    Principal->edtPrevendaC->setFocus();
    Principal->edtCodigoC->setFocus();
}

void TFrmQuantidade::confirmar() {
    const TQuantidadeDigitada lida = lerQuantidadeDigitada(EdtQuantidade->text());
    if (!lida.texto) {
        // Nothing typed is lost: the operator corrects it or leaves with Esc.
        ui::aviso(lida.recusa);
        EdtQuantidade->setFocus();
        return;
    }
    EdtQuantidade->setText(*lida.texto);
    const int casasQtd = Principal ? Principal->vCasasQtd : 0;
    // At least three decimals are kept: a vCasasQtd of 0 or 2 gives 3, and 4 gives 4. The edit is
    // filled first because the formatter works on the widget.
    const QString normal = formatarCampoNumerico(EdtQuantidade, casasQtd > 2 ? casasQtd : 3, true);
    EdtQuantidade->setText(normal);
    const double valor = textoParaFloat(normal);
    if (Principal) {
        // Zero is treated differently per tab: typing "0" hands over "0,000" on the NF-e tab but
        // "1" on the other, where the price and code fields are also emptied for the next item.
        if (abaNFeNaFrente()) {
            Principal->EdtQtd->setText(valor <= 0 ? QStringLiteral("0,000") : normal);
        } else {
            Principal->edtQtdC->setText(valor <= 0 ? QStringLiteral("1") : normal);
            Principal->edtQtdC->repaint();
            Principal->edtCaixaLivreC->clear();
            Principal->edtPrecoC->setText(QStringLiteral("0,00"));
            Principal->edtCodigoC->clear();
            focarCodigoDaVenda();
        }
    }
    ProcessaMsg();
    accept();
}

// Esc does not bring back the quantity from before the dialog: a field that held 5 ends as "1", or
// "0,000" on the NF-e tab.
void TFrmQuantidade::abandonar() {
    tCapturar->stop();
    ProcessaMsg();
    if (Principal) {
        if (abaNFeNaFrente()) {
            Principal->EdtQtd->setText(QStringLiteral("0,000"));
        } else {
            Principal->edtQtdC->setText(QStringLiteral("1"));
            Principal->edtCaixaLivreC->clear();
            Principal->edtPrecoC->setText(QStringLiteral("0,00"));
            Principal->edtCodigoC->clear();
            focarCodigoDaVenda();
        }
    }
    reject();
}

// accept() and reject() both end here, so the timer is stopped however the dialog closes, and a
// reading still under way is discarded when it returns.
void TFrmQuantidade::done(int resultado) {
    tCapturar->stop();
    QDialog::done(resultado);
}

// Enter and Esc are swallowed, otherwise QDialog would also act on them. Other keys go on to the
// edit after stopping the scale; keys without text, such as the arrows, leave it running.
bool TFrmQuantidade::eventFilter(QObject* objeto, QEvent* evento) {
    if (objeto == EdtQuantidade && evento->type() == QEvent::KeyPress) {
        auto* tecla = static_cast<QKeyEvent*>(evento);
        switch (tecla->key()) {
        case Qt::Key_Return:
        case Qt::Key_Enter: return EdtQuantidadeKeyPress(QChar(13));
        case Qt::Key_Escape: return EdtQuantidadeKeyPress(QChar(27));
        default:
            // Keys that type a character (Backspace included) count as key presses.
            if (!tecla->text().isEmpty()) EdtQuantidadeKeyPress(tecla->text().at(0));
            return false;
        }
    }
    return QDialog::eventFilter(objeto, evento);
}
