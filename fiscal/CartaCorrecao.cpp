/*
 * Runs the form that sends a correction letter for an NF-e, stores the registered answer and
 * prints it. The constructor builds the widgets and then settles letters that were filed earlier
 * but never stored. A look-up sets the note's key, person and status, which sending, storing and
 * printing all read; typing another number drops them. Sending passes the checks, goes out through
 * the given IEnvioCCe, then writes the XML file and after it the database row. When the file or
 * the row fails, the answer stays in naoGravada_, and the next [F2] repeats only the storing.
 */
#include "fiscal/CartaCorrecao.h"

#include "core/ComparacaoCodigos.h"
#include "core/Funcoes.h"
#include "core/TeclaEnter.h"
#include "fiscal/CartaArquivada.h"
#include "fiscal/EnvioCCe.h"
#include "platform/Excecao.h"
#include "platform/db/Query.h"
#include "platform/report/Desenho.h"
#include "platform/report/Saida.h"
#include "platform/ui/Mensagem.h"
#include "fiscal/RelCCe.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QFile>
#include <QFocusEvent>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>

namespace {
// One factory for the whole process, shared by the setter and the creator below. Being a
// function's static, it is built at first use, so a factory may be set even while other units'
// globals are still being initialised.
FabricaEnvioCCe& fabricaEnvioCCe() {
    static FabricaEnvioCCe f;
    return f;
}

// The event's time: the server's, as the note's own times are (the
// computer's clock may be minutes apart, and the authoriser refuses an
// event dated before its note or in the future), in the computer's zone as
// the note's times; the computer's clock only when the server's cannot be
// read. A midnight between the reads takes the hour again with the new day.
QDateTime horaDoEvento(db::Conexao* conexao) {
    // A missing connection gives an invalid time, so it takes the same way to the computer's clock
    // as a server time that could not be read.
    const QDateTime doServidor = conexao ? db::lerMomentoDoServidor(*conexao) : QDateTime();
    return doServidor.isValid() ? doServidor : QDateTime::currentDateTime();
}
} // namespace

// Hands back the factory that was in place, so a caller that swaps one in can put the old one
// back. An empty factory makes criarEnvioCCe fall back to TEnvioCCeAusente.
FabricaEnvioCCe definirFabricaEnvioCCe(FabricaEnvioCCe fabrica) {
    return std::exchange(fabricaEnvioCCe(), std::move(fabrica));
}

// An unset factory tests false here and TEnvioCCeAusente is created instead; otherwise the caller
// gets whatever the factory returns.
std::unique_ptr<IEnvioCCe> criarEnvioCCe() {
    if (const FabricaEnvioCCe& f = fabricaEnvioCCe()) return f();
    return std::make_unique<TEnvioCCeAusente>();
}

// Takes ownership of the sender, which may be null: a send then works on a default TRespostaCCe.
// The connection may be null while the form is built, but looking up a note and sending
// dereference it, so both need one.
TFrmCartaCorrecao::TFrmCartaCorrecao(TContextoCCe contexto, std::unique_ptr<IEnvioCCe> envio, QWidget* pai)
    : QDialog(pai), c_(std::move(contexto)), envio_(std::move(envio)) {
    setObjectName(QStringLiteral("FrmCartaCorrecao"));
    setWindowTitle(QStringLiteral("Carta de Correção Eletrônica (Somente para NF-e)"));
    auto edit = [this](const char* nome, const QString& dica) {
        auto* e = new QLineEdit(this);
        e->setObjectName(QString::fromLatin1(nome));
        e->setToolTip(dica);
        return e;
    };
    edDHCCe = edit("edDHCCe", QStringLiteral("Informar a data e hora do evento da carta de correção."));
    edDHCCe->setReadOnly(true);
    // btEnviaCCeClick parses this text back with the same format, so the two formats must change
    // together. The time set here is only for display: a new letter's time is read again when it
    // is sent.
    edDHCCe->setText(horaDoEvento(c_.conexao).toString(QStringLiteral("dd/MM/yyyy HH:mm:ss")));
    cbNroCCe = new QComboBox(this);
    cbNroCCe->setObjectName(QStringLiteral("cbNroCCe"));
    // The items must stay 1 to 20 in order, because the letter's number is taken as the current
    // index plus one: index 0 is letter 1, index 19 is letter 20.
    for (int i = 1; i <= 20; ++i) cbNroCCe->addItem(QString::number(i));
    cbNroCCe->setToolTip(
        QStringLiteral("Informar o número sequencial da correção, deve ser iniciada com 1 e valor máximo é 20."));
    cbIndAcentuacao = new QComboBox(this);
    cbIndAcentuacao->setObjectName(QStringLiteral("cbIndAcentuacao"));
    // The index itself is what goes into the event, N being 0 and S being 1, so the order of the
    // two items matters.
    cbIndAcentuacao->addItems({QStringLiteral("N"), QStringLiteral("S")});
    cbIndAcentuacao->setToolTip(QStringLiteral("Indicador de mensagem com acentuação e caracteres especiais."));
    EdtLancto = edit("EdtLancto",
                     QStringLiteral("Ao informar o número da nota o sistema irá buscar a chave de acesso automaticamente."));
    cbxModelo = new QComboBox(this);
    cbxModelo->setObjectName(QStringLiteral("cbxModelo"));
    // The first item is current and the operator cannot change it, so the look-up runs for model
    // 55 unless code selects the other.
    cbxModelo->addItems({QStringLiteral("55"), QStringLiteral("65")});
    cbxModelo->setEnabled(false);
    btnLocalizarLancto = new QPushButton(QStringLiteral("..."), this);
    btnLocalizarLancto->setObjectName(QStringLiteral("btnLocalizarLancto"));
    btnLocalizarLancto->setToolTip(QStringLiteral("Localizar nota fiscal"));
    // Push buttons in a QDialog are auto-default, and Enter in a line edit would press one. Turned
    // off here and on the other two buttons, so that Enter neither looks up, sends nor closes.
    btnLocalizarLancto->setAutoDefault(false);
    connect(btnLocalizarLancto, &QPushButton::clicked, this, &TFrmCartaCorrecao::btnLocalizarLanctoClick);
    // The letter belongs to the note looked up: another number typed
    // afterwards drops that note, and the letter waits for a new look-up.
    connect(EdtLancto, &QLineEdit::textChanged, this, [this](const QString& texto) {
        // Compared trimmed, because the look-up trims too: with note 123 found, a space typed
        // after it keeps the note, while 1234 drops it. With no note found there is nothing to
        // forget.
        if (!lancamentoEncontrado_.isEmpty() && texto.trimmed() != lancamentoEncontrado_) esquecerNota();
    });
    edtDestinatario = edit("edtDestinatario", QStringLiteral("Código e Nome do destinatário."));
    // Reached by the mouse but skipped by Tab, as the key's field is: the look-up fills both.
    edtDestinatario->setFocusPolicy(Qt::ClickFocus);
    edChaveNFe = edit("edChaveNFe", QStringLiteral("Chave de acesso da NF-e objeto da carta de correção."));
    edChaveNFe->setFocusPolicy(Qt::ClickFocus);
    // The key shown is the note's found by the look-up: the letter is sent
    // for it and stored under that note, so it is not typed over.
    edChaveNFe->setReadOnly(true);
    edTextoCorrecao = new QPlainTextEdit(this);
    edTextoCorrecao->setObjectName(QStringLiteral("edTextoCorrecao"));
    edTextoCorrecao->setTabChangesFocus(true);
    edTextoCorrecao->installEventFilter(this);
    connect(edTextoCorrecao, &QPlainTextEdit::textChanged, this, [this] {
        const QString t = edTextoCorrecao->toPlainText();
        // Rewrites the text only when something is not yet in upper case, so ordinary typing in
        // capitals does not reset the editor's content and undo history at each key.
        if (t != t.toUpper()) {
            QTextCursor cur = edTextoCorrecao->textCursor();
            const int pos = cur.position();
            // setPlainText emits textChanged, which would enter this handler again from within
            // itself; the blocker holds the signal back until the end of this block.
            QSignalBlocker b(edTextoCorrecao);
            edTextoCorrecao->setPlainText(t.toUpper());
            // setPlainText moves the cursor to the start, so it is taken anew and returned to the
            // position saved before. Without this, a letter typed in lower case in mid-text would
            // throw the operator back to the beginning.
            cur = edTextoCorrecao->textCursor();
            cur.setPosition(pos);
            edTextoCorrecao->setTextCursor(cur);
        }
    });
    btEnviaCCe = new QPushButton(QStringLiteral("[F2] Enviar CC-e"), this);
    btEnviaCCe->setObjectName(QStringLiteral("btEnviaCCe"));
    btEnviaCCe->setAutoDefault(false);
    connect(btEnviaCCe, &QPushButton::clicked, this, &TFrmCartaCorrecao::btEnviaCCeClick);
    btnCancelar = new QPushButton(QStringLiteral("F4 Sair"), this);
    btnCancelar->setObjectName(QStringLiteral("btnCancelar"));
    btnCancelar->setToolTip(QStringLiteral("Fecha este formulário"));
    btnCancelar->setAutoDefault(false);
    connect(btnCancelar, &QPushButton::clicked, this, &QDialog::reject);
    // The shortcut clicks the button instead of calling the slot, so it obeys the button's state:
    // while btEnviaCCeClick has the send button disabled, F2 does nothing. The actions also make
    // up the form's context menu.
    auto acao = [this](const QString& texto, Qt::Key tecla, QPushButton* b) {
        auto* a = new QAction(texto, this);
        a->setShortcut(QKeySequence(tecla));
        a->setShortcutContext(Qt::WindowShortcut);
        connect(a, &QAction::triggered, b, &QPushButton::click);
        addAction(a);
    };
    acao(QStringLiteral("Enviar Carta de Correção Eletrônica"), Qt::Key_F2, btEnviaCCe);
    acao(QStringLiteral("Fechar este formulário"), Qt::Key_F4, btnCancelar);
    setContextMenuPolicy(Qt::ActionsContextMenu);

    auto* g = new QGridLayout(this);
    int l = 0;
    auto linha = [&](const QString& rotulo, QWidget* w, QWidget* extra = nullptr) {
        g->addWidget(new QLabel(rotulo, this), l, 0);
        g->addWidget(w, l, 1);
        if (extra) g->addWidget(extra, l, 2);
        ++l;
    };
    linha(QStringLiteral("Data e hora da CC-e"), edDHCCe);
    linha(QStringLiteral("Número da CC-e"), cbNroCCe);
    linha(QStringLiteral("Indicador da acentuação da descrição do Evento e das condições de uso "), cbIndAcentuacao);
    linha(QStringLiteral("Número da Nota"), EdtLancto, btnLocalizarLancto);
    linha(QStringLiteral("Modelo"), cbxModelo);
    linha(QStringLiteral("Destinatário"), edtDestinatario);
    linha(QStringLiteral("Chave da NF-e"), edChaveNFe);
    linha(QStringLiteral("Texto da Correção"), edTextoCorrecao);
    g->addWidget(new QLabel(QStringLiteral(
                                "A legislação tributária não permite a correção de todas as informações da NF-e:\n"
                                "A Carta de Correção é disciplinada pelo § 1º-A do art. 7º do Convênio S/N, de 15 de "
                                "dezembro de 1970 e\npode ser utilizada para regularização de erro ocorrido na emissão "
                                "de documento fiscal, desde que o erro\nnão esteja relacionado com:\n\n"
                                "I - as variáveis que determinam o valor do imposto tais como: base de cálculo, "
                                "alíquota, diferença de preço,\nquantidade, valor da operação ou da prestação;\n"
                                "II - a correção de dados cadastrais que implique mudança do remetente ou do "
                                "destinatário;\nIII - a data de emissão ou de saída.\n\n"
                                "Somente é possível para NF-e (modelo 55)."),
                            this),
                 l++, 0, 1, 3);
    g->addWidget(btEnviaCCe, l, 1);
    g->addWidget(btnCancelar, l, 2);
    // Kept last in the constructor. Its messages and prints come up before the caller can show the
    // form.
    assentarCartasArquivadas();
}

// Each letter reported gets one message, and the order of the tests matters. A letter of another
// environment has neither gravada nor aEspera set, so if it were not tested first it would fall
// into the last case, which tells the operator not to send it again although its number is free.
void TFrmCartaCorrecao::assentarCartasArquivadas() {
    if (!c_.conexao) return;
    // The parent of the month folders that pastaEventos builds. The relative path must be the same
    // in both, or letters filed by this form would not be found here.
    const QString cce = QDir(c_.pastaBase).filePath(QStringLiteral("Nota Fiscal Eletrônica/CC-e"));
    // The leading :: reaches the free function; inside the class its name is hidden by this
    // method's own.
    for (const TCartaAssentada& a : ::assentarCartasArquivadas(*c_.conexao, cce, c_.dataServidor, c_.ambienteNFe)) {
        // A letter whose key no note has carries no number, so the message names it by its key.
        const QString nota = a.lancamento.isEmpty() ? QStringLiteral("de chave ") + a.carta.chave : a.lancamento;
        if (a.outroAmbiente) {
            // The number goes in first and fills both places of %1. The four strings then go in
            // together, in one pass, so a percent sign with a digit inside a path or a reason is
            // not taken for a placeholder.
            ui::erro(QStringLiteral("A carta de correção nº %1 da nota %2 (protocolo %3) %4: não foi gravada como "
                                    "carta da nota, e o número %1 continua livre para ela. O arquivo fica onde "
                                    "está: %5.")
                         .arg(a.carta.sequencia)
                         .arg(nota, a.carta.protocolo, a.motivo, QDir::toNativeSeparators(a.arquivo)),
                     QStringLiteral("Atenção"));
        } else if (a.gravada) {
            ui::informacao(QStringLiteral("A carta de correção nº %1 da nota %2 foi registrada (protocolo %3) e não "
                                          "tinha sido gravada no sistema: foi gravada agora.")
                               .arg(a.carta.sequencia)
                               .arg(nota, a.carta.protocolo),
                           QStringLiteral("Aviso"));
            // Never printed (the stop came before): printed now, as [F2]
            // prints a letter it stores. The registration's time as the
            // authoriser wrote it (the event's, in a file without it).
            const QString escrito = a.carta.registro.isEmpty() ? a.carta.dataHora : a.carta.registro;
            // The first 19 characters are the date and time without the zone: a text ending in
            // 14:20:33-03:00 is printed as 14:20:33, the hour as written and not converted. A text
            // that does not parse is printed unchanged.
            const QDateTime quando = QDateTime::fromString(escrito.left(19), QStringLiteral("yyyy-MM-ddTHH:mm:ss"));
            // The correction comes from the filed XML, already in the form in which it was sent,
            // so it does not pass through correcaoDoEvento as the text typed in the form does.
            imprimirCarta(a.lancamento, a.cdPessoa, a.carta.chave, a.carta.sequencia,
                          quando.isValid() ? quando.toString(QStringLiteral("dd/MM/yyyy HH:mm:ss")) : escrito,
                          a.carta.protocolo, a.carta.correcao, a.carta.ambiente);
        } else if (a.aEspera)
            ui::erro(QStringLiteral("A carta de correção nº %1 da nota %2 foi registrada (protocolo %3), mas não "
                                    "está gravada no sistema: %4. Ela será gravada na próxima abertura desta tela; "
                                    "não a envie de novo.")
                         .arg(a.carta.sequencia)
                         .arg(nota, a.carta.protocolo, a.motivo),
                     QStringLiteral("Atenção"));
        else
            ui::erro(QStringLiteral("A carta de correção nº %1 da nota %2 foi registrada (protocolo %3), mas não "
                                    "está gravada no sistema: %4. Não foi possível anotá-la para a próxima abertura "
                                    "desta tela; o arquivo dela é %5. Não a envie de novo.")
                         .arg(a.carta.sequencia)
                         .arg(nota, a.carta.protocolo, a.motivo, QDir::toNativeSeparators(a.arquivo)),
                     QStringLiteral("Atenção"));
    }
}

void TFrmCartaCorrecao::btnLocalizarLanctoClick() {
    QString chave;
    try {
        ProcuraChave(EdtLancto->text().trimmed(), chave);
    } catch (const std::exception& e) {
        // The button calls this: told here, nothing thrown on; the note
        // found before is not the letter's until a look-up finds it.
        esquecerNota();
        ui::erro(QStringLiteral("Não foi possível procurar a nota. Motivo: ") + mensagemDe(e), QStringLiteral("Atenção"));
        return;
    }
    // The key is empty when nothing was found or the operator refused each note offered. That
    // clears the field, and btEnviaCCeClick then asks for a look-up instead of sending.
    edChaveNFe->setText(chave);
}

// Searches xml_emitidos first and Lancto only when the first gives no note at all. One note is
// taken directly; several are offered one by one. On success the form's note fields and the key
// are set together; otherwise the key comes back empty. Errors of the database are thrown to the
// caller.
void TFrmCartaCorrecao::ProcuraChave(const QString& nota, QString& chave) {
    const QString modelo = cbxModelo->currentText();
    // The person from the left: the tables have no foreign keys, and a note
    // whose person another program deleted is still the shop's to correct
    // (found with the code it was issued to and no name).
    const QString sqls[] = {
        QStringLiteral("SELECT X.CHAVEACESSO as CHAVEACESSO, X.CDPESSOA, X.DSSTATUS, P.nmPessoa "
                       "FROM xml_emitidos X {NOLOCK} Left join Pessoa P {NOLOCK} ON P.cdPessoa = X.cdpessoa "
                       "WHERE X.DSLANCAMENTO = :NOTA and ") + codigoIgualAoParametroSql(QStringLiteral("X.dsModelo"), QStringLiteral("MODELO")) + QStringLiteral(" and X.nrProtocolo IS NOT NULL "
                       "and ") + marcaDesligadaSql(QStringLiteral("X.dsCartaCorrecao")),
        QStringLiteral("SELECT L.nrChvAcesso as CHAVEACESSO, L.CDPESSOA, L.DSSTATUS, P.nmPessoa "
                       "FROM Lancto L {NOLOCK} Left join Pessoa P {NOLOCK} ON P.cdPessoa = L.cdpessoa "
                       "WHERE L.DSLANCAMENTO = :NOTA and ") + codigoIgualAoParametroSql(QStringLiteral("L.dsModelo"), QStringLiteral("MODELO")) + QStringLiteral(" AND L.nrProtocolo IS NOT NULL"),
    };
    struct Nota {
        int cdPessoa = 0;
        QString status;
        QString nome;
        QString chave;
    };
    // The only place where a found note enters the form's state. The number kept is the trimmed
    // one searched for, which the text handler of EdtLancto compares with. The person and status
    // go into the letter's row later, and the person also chooses the folder of the PDF.
    auto tomar = [&](const Nota& n) {
        codigoDestinatario_ = n.cdPessoa;
        cdpessoaUltimaBusca_ = codigoDestinatario_;
        dsstatus_ = n.status;
        lancamentoEncontrado_ = nota;
        edtDestinatario->setText(QString::number(codigoDestinatario_) + QStringLiteral(" | ") + n.nome);
        chave = n.chave;
    };
    for (const QString& sql : sqls) {
        db::Query q(*c_.conexao);
        // Ordered by position, person and then key, so the questions below come in a steady order.
        // Both selects must therefore keep the key first and the person second.
        q.setSQL(sql + QStringLiteral(" Order By 2, 1"));
        q.param(QStringLiteral("NOTA"), nota);
        q.param(QStringLiteral("MODELO"), codigoParaComparar(modelo));
        q.open();
        QList<Nota> notas;
        for (; !q.eof(); q.next()) {
            Nota n{q.campo(QStringLiteral("CDPESSOA")).asInteger(), q.campo(QStringLiteral("DSSTATUS")).asString(),
                   q.campo(QStringLiteral("nmPessoa")).asString().trimmed(),
                   q.campo(QStringLiteral("CHAVEACESSO")).asString().trimmed()};
            // Rows with the same key count as one note: three rows holding two keys lead to two
            // questions, and two rows with one key to none.
            bool repetida = false;
            for (const Nota& outra : notas) repetida = repetida || outra.chave == n.chave;
            if (!repetida) notas << n;
        }
        // The rows are already copied into the list, so the query is closed before the operator is
        // asked and does not stay open while the dialog waits.
        q.close();
        if (notas.isEmpty()) continue;
        if (notas.size() == 1) {
            tomar(notas.first());
            return;
        }
        // Notes of several recipients under one number: never the first
        // without a word; the operator says which.
        for (const Nota& n : notas) {
            if (ui::pergunta(QStringLiteral("Há %1 notas de número %2 com destinatários diferentes.\r\n"
                                            "É a nota do destinatário %3 - %4 (chave %5)?")
                                 .arg(notas.size())
                                 .arg(nota, QString::number(n.cdPessoa), n.nome, n.chave),
                             QStringLiteral("Atenção"))) {
                tomar(n);
                return;
            }
        }
        // Notes were found here and all refused, so the second table is not searched: it is a
        // fallback for a number the first does not know, not a source of further candidates.
        break;
    }
    // Reached when neither table has the note and also when each one offered was refused. In both
    // cases no note is chosen, and the empty number found keeps a letter from being sent.
    codigoDestinatario_ = 0;
    dsstatus_.clear();
    lancamentoEncontrado_.clear();
    chave.clear();
    ui::informacao(modelo == u"55" ? QStringLiteral("NF-e não encontrada.") : QStringLiteral("NFC-e não encontrada."),
                   QStringLiteral("Atenção"));
}

// Leaves EdtLancto alone, because it is called from that field's own change handler and the number
// being typed must stay. Clearing the number found also keeps the handler from calling here again
// at the next key.
void TFrmCartaCorrecao::esquecerNota() {
    codigoDestinatario_ = 0;
    cdpessoaUltimaBusca_ = 0;
    dsstatus_.clear();
    lancamentoEncontrado_.clear();
    edChaveNFe->clear();
    edtDestinatario->clear();
}

// Joins the lines with a space and trims after each one, so empty lines leave no trace: "ABC", an
// empty line and "DEF" give "ABC DEF". A text of nothing but spaces and line breaks becomes empty
// and fails the minimum length.
QString TFrmCartaCorrecao::retornarStringMemo(const QString& texto) {
    QString r;
    for (const QString& linha : texto.split(QLatin1Char('\n'))) r = QString(r + QLatin1Char(' ') + linha).trimmed();
    return r;
}

// Uses the date given with the context, not the clock, as the settling of filed letters does. The
// MM-yyyy name is also what arquivarCarta recognises as a month when it records a letter as
// waiting; a folder named otherwise would not be recorded.
QString TFrmCartaCorrecao::pastaEventos() const {
    return QDir(c_.pastaBase)
        .filePath(QStringLiteral("Nota Fiscal Eletrônica/CC-e/") + c_.dataServidor.toString(QStringLiteral("MM-yyyy")));
}

// If the form is destroyed while the cursor is in the text, the Enter handling would otherwise
// remain switched off after it is gone.
TFrmCartaCorrecao::~TFrmCartaCorrecao() { edTextoCorrecaoExit(); }

// Remembers whether the Enter handling was on, so that leaving the text restores it only in that
// case. The first test matters when focus returns after a window switch or a popup, where no exit
// took place: reading the state again would find it already off, and it would never be switched
// back on.
void TFrmCartaCorrecao::edTextoCorrecaoEnter() {
    if (enterDesligadoNoTexto_) return;
    religarEnter_ = processaMsgAtivo();
    NaoProcessaMsg();
    enterDesligadoNoTexto_ = true;
}

// Called on focus loss, on hiding and from the destructor; only the first call after an entry has
// an effect.
void TFrmCartaCorrecao::edTextoCorrecaoExit() {
    if (!enterDesligadoNoTexto_) return;
    enterDesligadoNoTexto_ = false;
    if (religarEnter_) ProcessaMsg();
}

// Only watches the editor's focus and passes the event on, so the editor behaves as usual.
bool TFrmCartaCorrecao::eventFilter(QObject* alvo, QEvent* evento) {
    if (alvo == edTextoCorrecao) {
        if (evento->type() == QEvent::FocusIn) {
            edTextoCorrecaoEnter();
        } else if (evento->type() == QEvent::FocusOut) {
            // Switching to another window or opening a popup, such as the context menu, takes the
            // focus only for a while and the cursor comes back to the text, so these two do not
            // count as leaving it.
            const Qt::FocusReason razao = static_cast<QFocusEvent*>(evento)->reason();
            if (razao != Qt::ActiveWindowFocusReason && razao != Qt::PopupFocusReason) edTextoCorrecaoExit();
        }
    }
    return QDialog::eventFilter(alvo, evento);
}

// Covers a form closed while the focus loss was of a kind that eventFilter ignores.
void TFrmCartaCorrecao::hideEvent(QHideEvent* evento) {
    edTextoCorrecaoExit();
    QDialog::hideEvent(evento);
}

QString TFrmCartaCorrecao::pastaPdf(int cdPessoa) const {
    return QDir(c_.pastaBase).filePath(QStringLiteral("Nota Fiscal Eletrônica/Reimpressão/") + QString::number(cdPessoa));
}

// Sends a new letter, or finishes storing one already registered. The checks that return early all
// come before the button is disabled and before anything is written or sent.
void TFrmCartaCorrecao::btEnviaCCeClick() {
    const QString correcao = retornarStringMemo(edTextoCorrecao->toPlainText());
    if (correcao.length() < 15) {
        ui::erro(QStringLiteral("A correção deve conter no mínimo 15 caracteres."), QStringLiteral("Atenção"));
        edTextoCorrecao->setFocus();
        return;
    }
    // The authoriser takes at most 1000 characters, counted as sent.
    const qsizetype enviada =
        correcaoDoEvento(correcao, naoGravada_ ? naoGravada_->indicador : cbIndAcentuacao->currentIndex()).size();
    if (enviada > 1000) {
        ui::erro(QStringLiteral("A correção deve conter no máximo 1000 caracteres; como será enviada, tem %1.")
                     .arg(enviada),
                 QStringLiteral("Atenção"));
        edTextoCorrecao->setFocus();
        return;
    }
    // A letter needs the note it corrects.
    if (edChaveNFe->text().trimmed().isEmpty() || lancamentoEncontrado_.isEmpty()) {
        ui::aviso(QStringLiteral("Localize a nota fiscal antes de enviar a carta de correção."));
        EdtLancto->setFocus();
        return;
    }
    const QString chave = edChaveNFe->text().trimmed();
    const int sequencia = cbNroCCe->currentIndex() + 1;
    const QString texto = edTextoCorrecao->toPlainText();
    // A pending letter blocks any other until it is stored, because another one failing would
    // replace naoGravada_, which may hold the only copy of the answer when the file could not be
    // written. The text is compared as typed, so even an added line break counts as a change; the
    // accent indicator is not compared, since the one sent is used anyway.
    if (naoGravada_ && (naoGravada_->lancamento != lancamentoEncontrado_ || naoGravada_->chave != chave ||
                        naoGravada_->sequencia != sequencia || naoGravada_->texto != texto)) {
        ui::aviso(QStringLiteral("A carta de correção nº %1 da nota %2 foi registrada (protocolo %3), mas ainda não "
                                 "foi gravada no sistema. Com a mesma nota, o mesmo número e o mesmo texto, [F2] "
                                 "grava-a sem enviá-la de novo.")
                      .arg(naoGravada_->sequencia)
                      .arg(naoGravada_->lancamento, naoGravada_->resposta.protocolo));
        return;
    }
    if (!naoGravada_) {
        // A number this note's stored letters hold is not sent again (the
        // authoriser refuses the duplicate). A failed look-up leaves it to
        // the authoriser.
        std::optional<TCartaArquivada> gravada;
        try {
            gravada = cartaGravadaComNumero(*c_.conexao, chave, sequencia, c_.ambienteNFe);
        } catch (const std::exception&) {
        }
        if (gravada) {
            ui::aviso(QStringLiteral("A carta de correção nº %1 desta nota já foi registrada e gravada (protocolo "
                                     "%2): escolha o número seguinte.")
                          .arg(sequencia)
                          .arg(gravada->protocolo));
            return;
        }
    }
    // The result is not tested here: without the folder arquivarCarta cannot write the file and
    // returns false, and the letter is kept as pending.
    QDir().mkpath(pastaEventos());
    // Enabled again only at the end of the method, so a return added in between must enable it
    // too.
    btEnviaCCe->setEnabled(false);
    // Written through the pointer, so whoever shares this string sees the default as well. A null
    // pointer is handled where the event is filled.
    if (c_.autorizadorNFCe && c_.autorizadorNFCe->isEmpty()) *c_.autorizadorNFCe = QStringLiteral("SVRS");
    // The event's time is the sending's, not the form's opening (an event
    // older than the note it corrects is refused), read from the server; a
    // letter registered and not stored keeps the time it was sent with.
    if (!naoGravada_) edDHCCe->setText(horaDoEvento(c_.conexao).toString(QStringLiteral("dd/MM/yyyy HH:mm:ss")));
    // Filled for a pending letter too, although nothing is sent then: the printing below takes the
    // correction and the indicator from it.
    TEventoCCe ev;
    ev.chave = edChaveNFe->text().trimmed();
    // The text has no zone and is read as the computer's local time, to the second. For a pending
    // letter the field still shows the time of its sending.
    ev.dataHora = QDateTime::fromString(edDHCCe->text(), QStringLiteral("dd/MM/yyyy HH:mm:ss"));
    ev.sequencia = cbNroCCe->currentIndex() + 1;
    // A letter registered already keeps the indicator it was sent with.
    ev.indicadorAcentuacao = naoGravada_ ? naoGravada_->indicador : cbIndAcentuacao->currentIndex();
    ev.correcao = correcao;
    ev.certificado = c_.certificadoDigital;
    ev.autorizador = c_.autorizadorNFCe ? *c_.autorizadorNFCe : QStringLiteral("SVRS");
    ev.ambiente = c_.ambienteNFe;
    ev.proxy = c_.proxyNFe;
    ev.proxyUsuario = c_.proxyUsuario;
    ev.proxySenha = c_.proxySenha;
    TRespostaCCe resp;
    if (naoGravada_) {
        // Registered already: only its storing is tried again.
        resp = naoGravada_->resposta;
    } else {
        QApplication::setOverrideCursor(Qt::WaitCursor);
        try {
            resp = envio_ ? envio_->enviar(ev) : TRespostaCCe{};
        } catch (const std::exception& e) {
            // Turns an exception into an answer, so the tests below handle it like the others:
            // from 1000 on the message speaks of a failed call, while lower codes other than 135
            // and 136 are shown as a rejection.
            resp.status = 1000;
            resp.mensagem = mensagemDe(e);
        }
        QApplication::restoreOverrideCursor();
    }
    // An answer registered in the other environment than the shop's is no
    // letter of the note: not filed nor stored, and its number stays free.
    const QString outroAmbiente = resp.status == 135 || resp.status == 136
                                      ? cartaDeOutroAmbiente(resp.xml.toUtf8(), c_.ambienteNFe)
                                      : QString();
    if (!outroAmbiente.isEmpty()) {
        ui::erro(QStringLiteral("A resposta à carta de correção nº %1 da nota %2 (protocolo %3) %4: a carta não foi "
                                "gravada como carta da nota. Confira o ambiente da configuração da NF-e.")
                     .arg(sequencia)
                     .arg(lancamentoEncontrado_, resp.protocolo, outroAmbiente),
                 QStringLiteral("Atenção"));
        naoGravada_.reset();
    } else if (resp.status == 135 || resp.status == 136) {
        // 136: registered, not yet linked to the note at the authoriser.
        const QString arquivo =
            QDir(pastaEventos()).filePath(retornarSomenteNumeros(lancamentoEncontrado_) + QStringLiteral(".xml"));
        // The file goes before the row, so a stop between the two leaves a letter that the next
        // opening can store from its file.
        const bool xmlGravado = arquivarCarta(*c_.conexao, arquivo, resp.xml.toUtf8());
        // A file that fails also skips the row, and [F2] then repeats both. The repeat does no
        // harm to what was done already: the same XML at that name is rewritten without a copy set
        // aside, and a row with this key and protocol counts as stored.
        if (!xmlGravado || !gravarCCeXMLEmitidos(lancamentoEncontrado_, resp.protocolo, resp.xml)) {
            naoGravada_ = CartaNaoGravada{lancamentoEncontrado_, chave, sequencia, texto, ev.indicadorAcentuacao, resp};
            ui::erro(QStringLiteral("A carta de correção foi registrada (protocolo %1), mas não foi possível "
                                    "gravá-la no sistema. [F2] tenta gravá-la de novo, sem enviá-la outra vez.")
                         .arg(resp.protocolo),
                     QStringLiteral("Atenção"));
        } else {
            naoGravada_.reset();
            ui::informacao(resp.mensagem + QStringLiteral("\r\rNúmero do Protocolo de registro da CC-e: ") +
                           resp.protocolo + QStringLiteral("\r\rData e Hora de registro da CCe: ") +
                           resp.dataHoraRegistro);
            // The environment printed is the one written in the registered XML; the configured one
            // is used only when that XML does not read as a registered letter.
            const std::optional<TCartaArquivada> registrada = lerCartaArquivada(resp.xml.toUtf8());
            // Must run before LimparTela, because it reads the note, the person, the key, the
            // number and the time from the form.
            ImprimirCCe(resp.protocolo, resp.dataHoraRegistro, correcaoDoEvento(ev.correcao, ev.indicadorAcentuacao),
                        registrada ? registrada->ambiente : c_.ambienteNFe);
            // Moves on to the next number and stops at the last: after letter 1 the box shows 2,
            // after letter 20 it stays at 20.
            const int proxima = qMin(cbNroCCe->currentIndex() + 1, cbNroCCe->count() - 1);
            LimparTela();
            cbNroCCe->setCurrentIndex(proxima);
        }
    } else if (resp.status >= 1000) {
        ui::erro(QStringLiteral("Falha na chamada do WS...\r\r") + resp.mensagem);
    } else {
        ui::erro(QStringLiteral("Carta de Correção eletrônica rejeitada pelo WS...\r\r") + resp.mensagem);
    }
    btEnviaCCe->setEnabled(true);
}

// Takes person, status and key from the form, so it is right only while the note looked up is
// still the letter's. For a retry, the comparison with naoGravada_ in btEnviaCCeClick ensures
// that.
bool TFrmCartaCorrecao::gravarCCeXMLEmitidos(const QString& lancamento, const QString& protocolo, const QString& xml) {
    TLinhaDaCarta l;
    l.lancamento = lancamento;
    l.cdPessoa = codigoDestinatario_;
    l.dsStatus = dsstatus_;
    l.chave = edChaveNFe->text().trimmed();
    l.protocolo = protocolo;
    l.xml = xml;
    l.emissao = c_.dataServidor;
    return gravarLinhaDaCarta(*c_.conexao, l);
}

void TFrmCartaCorrecao::ImprimirCCe(const QString& protocolo, const QString& registro, const QString& enviada,
                                    int ambiente) {
    // «DATA DO REGISTRO»: the authoriser's registration time; the event's
    // only when the answer gave none.
    imprimirCarta(lancamentoEncontrado_, cdpessoaUltimaBusca_, edChaveNFe->text().trimmed(), cbNroCCe->currentIndex() + 1,
                  registro.trimmed().isEmpty() ? edDHCCe->text() : registro.trimmed(), protocolo, enviada, ambiente);
}

// Gets all that concerns the letter through its parameters and only the shop's data from the
// context. That lets the settling at the opening print a letter of any note without a look-up and
// without touching the fields.
void TFrmCartaCorrecao::imprimirCarta(const QString& nota, int cdPessoa, const QString& chave, int sequencia,
                                      const QString& dataHora, const QString& protocolo, const QString& correcao,
                                      int ambiente) {
    const QString pasta = pastaPdf(cdPessoa);
    QDir().mkpath(pasta);
    TDadosRelCCe d;
    d.numeroNota = nota;
    d.chave = chave;
    d.razaoSocial = c_.razaoSocial;
    d.endereco = c_.endereco;
    d.numero = c_.numero;
    d.cep = c_.cep;
    d.bairro = c_.bairro;
    d.cidade = c_.cidade;
    d.uf = c_.uf;
    d.fone = c_.fone;
    d.semCabecalhoEmitente = c_.semCabecalhoEmitente;
    d.homologacao = ambiente == 2;
    d.sequencia = QString::number(sequencia);
    d.dataHora = dataHora;
    d.protocolo = protocolo;
    d.correcao = correcao;
    d.logo = c_.logo;
    // The PDF and the preview are made from this one document, so they show the same letter.
    const rel::Documento doc = montarRelCCe(d);
    // The path returned is not used: the preview opens even when the PDF could not be written.
    arquivarPdfDaCarta(pasta, retornarSomenteNumeros(nota), chave, sequencia,
                       [&](const QString& arquivo) { return rel::salvarPdf(doc, arquivo); });
    rel::saidaRelatorio().visualizar(doc);
}

// Leaves the letter's number and the accent indicator as they are; the caller sets the next
// number. Clearing EdtLancto already forgets a found note through its handler, and the call at the
// end also clears the fields when none was found.
void TFrmCartaCorrecao::LimparTela() {
    EdtLancto->clear();
    edTextoCorrecao->clear();
    esquecerNota();
}
