#pragma once
// "Outras opções" (F9 of the sale screen): 24 buttons for what the operator
// does outside a sale — supply, withdrawal and partial closing of the till,
// the screens of receivables, customers and stored orders, the till
// summary, TEF administration and a card transaction outside a sale, the
// NFC-e tools and the fiscal-printer readings. Fourteen buttons are disabled
// when the form is created and stay so; their handlers work all the same.
// Alt+R ("Sai&r") leaves.

#include <QDialog>
#include <QList>
#include <QString>

#include <functional>

class QPushButton;

class TFrmOutrasOpcoes : public QDialog {
    Q_OBJECT
public:
    explicit TFrmOutrasOpcoes(QWidget* pai = nullptr);

    // Row 1 to 6, left to right.
    QPushButton* btnSuprimento = nullptr;
    QPushButton* BitBtn2 = nullptr;
    QPushButton* btnConsultarNF = nullptr;
    QPushButton* btnConsultarNFS = nullptr;
    QPushButton* btnSangria = nullptr;
    QPushButton* BitBtn4 = nullptr;
    QPushButton* btnInulizar = nullptr;
    QPushButton* btnTipoNfc = nullptr;
    QPushButton* BitBtn1 = nullptr;
    QPushButton* btnImpressoraNFC = nullptr;
    QPushButton* btnCartaCorrecao = nullptr;
    QPushButton* btnEnviarNFCOffLine = nullptr;
    QPushButton* btnRestaurarNota = nullptr;
    QPushButton* BitBtn5 = nullptr;
    QPushButton* btnTef = nullptr;
    QPushButton* btn1 = nullptr;
    QPushButton* btnLeituraX = nullptr;
    QPushButton* btnReducaoZ = nullptr;
    QPushButton* btnMemoriaFSimples = nullptr;
    QPushButton* btnMemoriaFC = nullptr;
    QPushButton* btnEspelhoMFD = nullptr;
    QPushButton* btnArquivoMFD = nullptr;
    QPushButton* btnNotadaGente = nullptr;
    QPushButton* BitBtn3 = nullptr;
    // The 24 buttons in tab order.
    QList<QPushButton*> botoes() const;

    void FormCreate();
    void btnSuprimentoClick();
    void BitBtn2Click();
    void btnConsultarNFClick();
    void btnConsultarNFSClick();
    void btnSangriaClick();
    void BitBtn4Click();
    void btnInulizarClick();
    void btnTipoNfcClick();
    void BitBtn1Click();
    void btnImpressoraNFCClick();
    void btnCartaCorrecaoClick();
    void btnEnviarNFCOffLineClick();
    void btnRestaurarNotaClick();
    void BitBtn5Click();
    void btnTefClick();
    void btn1Click();
    void btnLeituraXClick();
    void btnReducaoZClick();
    void btnMemoriaFSimplesClick();
    void btnMemoriaFCClick();
    void btnEspelhoMFDClick();
    void btnArquivoMFDClick();
    void btnNotadaGenteClick();
    void BitBtn3Click();

    // The open pattern of another screen: a failure while creating or
    // showing it is told ("Não foi possível abrir a tela. Motivo: ...").
    static void abrirTela(const std::function<void()>& criarEMostrar);
    // The release pattern: true when the operator holds the code at "V", or
    // a supervisor released it (his person code then in `liberador`).
    bool liberar(const QString& codigo, const QString& titulo, int& liberador);
    // The status panel text after the off-line switch: fields 1 and 2 of the
    // current text joined by " | ", then the suffix.
    static QString textoPainelOffLine(const QString& atual, const QString& sufixo);

    // While the NFC-e resend runs (the partial closing's silent one waits in
    // an event loop of its own, with no window over the menu) the menu takes
    // no other command: clicks are dropped and Esc, "Sair" or the close
    // button do not close it.
    bool ocupado() const { return ocupado_; }
    void reject() override;

private:
    void dispor();
    QPushButton* botao(const QString& legenda, const QString& nome, const QString& dica, int linha, int coluna,
                       void (TFrmOutrasOpcoes::*handler)());
    void somenteCupomFiscal();
    QList<QPushButton*> botoes_;
    bool ocupado_ = false;
};

// The form while it is open (cleared when it closes).
extern TFrmOutrasOpcoes* FrmOutrasOpcoes;
