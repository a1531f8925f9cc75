#pragma once
// The range dialogs of the fiscal-printer memory readings: the complete and
// the simplified fiscal-memory reading (TMFLMFC "MFLMFC", TMFLMFS
// "MFLMFS"), the mirror of the detail memory (TFrmEspelhoMDF "Espelho MDF")
// and the detail-memory file (TFrmArqMDF "Arquivo MFD"). Each collects a
// date range or a range of counters and hands it to the reading, which this
// system does not provide: the installed reading does nothing unless an
// installation sets one (definirLeituraECF).

#include <QDialog>
#include <QString>

#include <functional>

class TCampoData;
class QLabel;
class QLineEdit;
class QPushButton;
class TGrupoOpcoes;

// One reading asked for: the dialog, print (true) or file, and the range
// (dates as the dialog formats them, or the counters); empty when the
// dialog passes none.
struct TPedidoLeituraECF {
    QString dialogo;
    bool impressao = false;
    QString inicio, fim;
};
using LeituraECF = std::function<void(const TPedidoLeituraECF&)>;
// Installs the reading (empty: none). Returns the one installed before.
LeituraECF definirLeituraECF(LeituraECF leitura);

class TFrmLeituraMemoriaECF : public QDialog {
    Q_OBJECT
public:
    TGrupoOpcoes* RadioGroup1 = nullptr;   // "Faixa de dados"
    TCampoData* DtInicial = nullptr;
    TCampoData* DtFinal = nullptr;
    QLineEdit* EdtCOOi = nullptr;
    QLineEdit* EdtCOOf = nullptr;
    QLabel* Label1 = nullptr;
    QLabel* Label5 = nullptr;
    QLabel* Label2 = nullptr;
    QLabel* lblMensagem = nullptr;         // the two detail-memory dialogs only
    QPushButton* BtnArqMFD = nullptr;      // "Impressão": the two fiscal-memory dialogs only
    QPushButton* BitBtn1 = nullptr;        // "Arquivo"
    QPushButton* BtnSair = nullptr;

    const int larguraContador;             // digits of the counters

    void RadioGroup1Click();
    void EdtCOOiExit();
    void EdtCOOfExit();
    virtual void BtnArqMFDClick() {}
    virtual void BitBtn1Click() {}
    void BtnSairClick() { close(); }
    // The counter text zero-padded to the width (0 when it is not digits,
    // blanks around).
    static QString contadorFormatado(const QString& texto, int largura);

protected:
    TFrmLeituraMemoriaECF(const QString& nome, const QString& titulo, const QStringList& itens, int largura,
                          bool comImpressao, bool comMensagem, QWidget* pai);
    bool eventFilter(QObject* alvo, QEvent* evento) override;
    void pedir(bool impressao, const QString& inicio, const QString& fim);
    QString datas(const QString& formato, bool inicial) const;
};

class TMFLMFC : public TFrmLeituraMemoriaECF {
    Q_OBJECT
public:
    explicit TMFLMFC(QWidget* pai = nullptr);
    void BtnArqMFDClick() override;
    void BitBtn1Click() override;
};

class TMFLMFS : public TFrmLeituraMemoriaECF {
    Q_OBJECT
public:
    explicit TMFLMFS(QWidget* pai = nullptr);
    void BtnArqMFDClick() override;
    void BitBtn1Click() override;
};

class TFrmEspelhoMDF : public TFrmLeituraMemoriaECF {
    Q_OBJECT
public:
    explicit TFrmEspelhoMDF(QWidget* pai = nullptr);
};

class TFrmArqMDF : public TFrmLeituraMemoriaECF {
    Q_OBJECT
public:
    explicit TFrmArqMDF(QWidget* pai = nullptr);
    void BitBtn1Click() override;
};
