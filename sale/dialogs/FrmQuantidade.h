#pragma once
// The quantity and scale dialog: before an item is entered the operator sets
// the quantity of the next line, by typing it or by laying the product on
// the scale, which the dialog reads once a second until the first key is
// pressed. Enter writes the quantity into the sale tab's edtQtdC (or the NF-e
// tab's EdtQtd); Esc puts the default back.
//
// A scale that cannot be read (the port does not open, the scale does not
// answer, the answer cannot be read) shows why under the quantity and leaves
// the quantity as it is: a failed reading never turns into a quantity.
//
// The reading runs on the window's thread, through the scale component,
// which keeps processing paints and timers while it waits for the scale's
// answer (up to two seconds); keys typed meanwhile wait in the queue and are
// handled when the reading ends.

#include <QDialog>
#include <QString>

#include <optional>

class QLabel;
class QLineEdit;
class QTimer;

// One reading of the scale as the dialog takes it.
struct TLeituraBalanca {
    enum class Estado {
        Peso,      // `peso` holds the reading ("0,735"; "0,000" empty scale)
        SemLeitura,   // nothing read this time (a reading still runs, or no scale component)
        Falha      // the scale could not be read: `motivo` says why
    };
    Estado estado = Estado::Peso;
    QString peso;
    QString motivo;

    static TLeituraBalanca dePeso(const QString& texto) { return {Estado::Peso, texto, {}}; }
    static TLeituraBalanca semLeitura() { return {Estado::SemLeitura, {}, {}}; }
    static TLeituraBalanca falha(const QString& motivo) { return {Estado::Falha, {}, motivo}; }
};

// What the dialog asks of the scale each second.
class ILeitorBalanca {
public:
    virtual ~ILeitorBalanca() = default;
    virtual TLeituraBalanca ler() = 0;
};

// The reader in use: the one installed, else the default one. The default
// reads the scale component Principal->PdvBAL (2000 ms) when a scale brand is
// configured (balanca().configurada()): an exception, an answer that is not
// a weight (TPdvBAL::RespostaNaoEPeso: out of the weight's grammar, cut off,
// without a weight field), the value -9 or an empty answer are failures; without a brand it answers as the installed
// scale interface does (balanca().lerPeso(), "0,000" on a till without a
// scale); without Principal or its component nothing is read.
ILeitorBalanca& leitorBalanca();
// Installs a reader (not owned; nullptr brings the default back). Returns the
// one installed before.
ILeitorBalanca* definirLeitorBalanca(ILeitorBalanca* leitor);

// The quantity as the operator typed it in the dialog, read strictly: blanks
// around, digits with at most one decimal mark (a comma, or a full stop
// read as a comma). An empty text is 1. `texto` holds the quantity with a
// comma ("2,5", ",5", "3"); for anything else (a sign, a letter, a second
// mark) it is empty and `recusa` says, in the operator's words, why it was
// not taken. A quantity never comes from part of what was typed ("1a5" is
// not 15, "-2" is not 2).
struct TQuantidadeDigitada {
    std::optional<QString> texto;
    QString recusa;
};
TQuantidadeDigitada lerQuantidadeDigitada(const QString& digitado);

class TFrmQuantidade : public QDialog {
    Q_OBJECT
public:
    // Builds the form and runs FormCreate; the reading timer starts at once.
    explicit TFrmQuantidade(QWidget* pai = nullptr);
    ~TFrmQuantidade() override;

    // EdtQuantidade := the NF-e tab's EdtQtd when that tab is in front, else
    // the sale tab's edtQtdC (nothing without Principal).
    void FormCreate();
    // One scale reading (the timer's handler): a weight above 0 is shown; a
    // reading of 0 or less shows "1,000" selected; a failure shows its reason
    // in lblBalanca and puts back the quantity the dialog opened with (a
    // weight shown before is no longer vouched for). Each reading beeps.
    void tCapturarTimer();
    // Enter and Esc; every key first stops the reading. Returns whether the
    // key was used up (Enter and Esc); other keys are typed as usual. Enter
    // on a text that is not a quantity (lerQuantidadeDigitada) says why and
    // leaves the dialog open with the text as typed; the tab's quantity
    // does not change.
    bool EdtQuantidadeKeyPress(QChar tecla);

    // The reading runs: until the first key or the closing.
    bool capturando() const;

    QLabel* StaticText2 = nullptr;
    QLabel* Label1 = nullptr;
    QLineEdit* EdtQuantidade = nullptr;
    // The state of the scale reading (empty while all goes well).
    QLabel* lblBalanca = nullptr;
    QTimer* tCapturar = nullptr;

    // Closing in any way stops the reading.
    void done(int resultado) override;

protected:
    bool eventFilter(QObject* objeto, QEvent* evento) override;

private:
    void confirmar();
    void abandonar();
    void focarCodigoDaVenda();

    bool lendo_ = false;
    QString quantidadeInicial_;
};

// The open dialog, while it is shown (the opener sets and clears it).
extern TFrmQuantidade* FrmQuantidade;
