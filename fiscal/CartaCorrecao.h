#pragma once
// "Carta de Correção Eletrônica (Somente para NF-e)": the operator types the
// note's number, the form finds its key and recipient, the correction text
// and the sequence number are typed and "[F2] Enviar CC-e" hands the letter
// to the correction-letter sender. A registered letter (status 135) is
// stored as an event row of xml_emitidos, kept as XML and printed as PDF.
//
// The program's sender (fiscal/EnvioCCe.h) is installed at start-up; where
// none is, TEnvioCCeAusente answers status 0 with no message, so every send
// ends with the rejection message.

#include "platform/db/Conexao.h"

#include <QDate>
#include <QDateTime>
#include <QDialog>
#include <QImage>
#include <QString>
#include <functional>
#include <memory>
#include <optional>

struct TEventoCCe {
    QString chave;
    QDateTime dataHora;
    int sequencia = 1;
    int indicadorAcentuacao = 0;
    QString correcao;
    QString certificado;
    QString autorizador;
    int ambiente = 1;
    QString versao = QStringLiteral("1.00");
    QString proxy, proxyUsuario, proxySenha;
};

struct TRespostaCCe {
    int status = 0;
    QString mensagem;
    QString protocolo;
    QString dataHoraRegistro;
    QString xml;          // the event XML
};

class IEnvioCCe {
public:
    virtual ~IEnvioCCe() = default;
    virtual TRespostaCCe enviar(const TEventoCCe& evento) = 0;
};

// No correction-letter service: status 0, empty message.
class TEnvioCCeAusente : public IEnvioCCe {
public:
    TRespostaCCe enviar(const TEventoCCe&) override { return {}; }
};

// The sender the program installed at start-up (the previous one returned);
// criarEnvioCCe makes one, TEnvioCCeAusente when none is installed.
using FabricaEnvioCCe = std::function<std::unique_ptr<IEnvioCCe>()>;
FabricaEnvioCCe definirFabricaEnvioCCe(FabricaEnvioCCe fabrica);
std::unique_ptr<IEnvioCCe> criarEnvioCCe();

struct TContextoCCe {
    db::Conexao* conexao = nullptr;
    QString pastaBase;               // holds "Nota Fiscal Eletrônica"
    QDate dataServidor;
    int ambienteNFe = 1;
    bool notaNFC = false;   // the sale screen holds an NFC-e (not read: the letter's row is always tpEmissao 1)
    QString* autorizadorNFCe = nullptr;   // the shift's; set to "SVRS" when empty
    QString certificadoDigital;
    QString proxyNFe, proxyUsuario, proxySenha;
    // The issuer's header of the printed letter.
    QString razaoSocial, endereco, numero, cep, bairro, cidade, uf, fone;
    bool semCabecalhoEmitente = false;
    QImage logo;
};

class QComboBox;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;

class TFrmCartaCorrecao : public QDialog {
public:
    TFrmCartaCorrecao(TContextoCCe contexto, std::unique_ptr<IEnvioCCe> envio, QWidget* pai = nullptr);
    ~TFrmCartaCorrecao() override;

    void btnLocalizarLanctoClick();
    void ProcuraChave(const QString& nota, QString& chave);
    static QString retornarStringMemo(const QString& texto);
    void btEnviaCCeClick();
    bool gravarCCeXMLEmitidos(const QString& lancamento, const QString& protocolo, const QString& xml);
    // At the opening: the letters filed in this month's and the last
    // month's folder, or in a month where a letter waits, registered and
    // not stored (a stop between the two), stored now and said
    // (fiscal/CartaArquivada.h).
    void assentarCartasArquivadas();
    // Prints the letter just stored with the text as it was sent
    // (correcaoDoEvento: one line, without accents unless the indicator is
    // 1), the text the stored event holds, in the environment the letter
    // was registered in (`ambiente`).
    void ImprimirCCe(const QString& protocolo, const QString& registro, const QString& enviada, int ambiente);
    // Prints a letter (its PDF files and the report's output): the note's
    // number and person, the letter's key, number, time, protocol and text;
    // a letter registered in homologation (`ambiente` 2) says it has no
    // fiscal value, whatever environment the shop is in now.
    void imprimirCarta(const QString& nota, int cdPessoa, const QString& chave, int sequencia, const QString& dataHora,
                       const QString& protocolo, const QString& correcao, int ambiente);
    void LimparTela();

    QString pastaEventos() const;
    // The letters' PDF folder of the recipient of the note looked up (each
    // letter's file named by arquivarPdfDaCarta).
    QString pastaPdf(int cdPessoa) const;

    // Enter breaks lines in the correction text: entering it switches the
    // Enter-as-Tab hook off, leaving it (or closing the form) puts the hook
    // back as it was. A window that takes the activation (a message box) is
    // no leaving.
    void edTextoCorrecaoEnter();
    void edTextoCorrecaoExit();

    QLineEdit* edDHCCe = nullptr;
    QComboBox* cbNroCCe = nullptr;
    QComboBox* cbIndAcentuacao = nullptr;
    QLineEdit* EdtLancto = nullptr;
    QComboBox* cbxModelo = nullptr;
    QPushButton* btnLocalizarLancto = nullptr;
    QLineEdit* edtDestinatario = nullptr;
    QLineEdit* edChaveNFe = nullptr;
    QPlainTextEdit* edTextoCorrecao = nullptr;
    QPushButton* btEnviaCCe = nullptr;
    QPushButton* btnCancelar = nullptr;

protected:
    bool eventFilter(QObject* alvo, QEvent* evento) override;
    void hideEvent(QHideEvent* evento) override;

private:
    // Drops the note looked up (its key, recipient and number).
    void esquecerNota();
    TContextoCCe c_;
    std::unique_ptr<IEnvioCCe> envio_;
    int codigoDestinatario_ = 0;
    QString dsstatus_;
    // The note the letter is for: the number looked up. The event, its row,
    // its files and the printed letter all carry this one.
    QString lancamentoEncontrado_;
    int cdpessoaUltimaBusca_ = 0;
    bool enterDesligadoNoTexto_ = false;   // the text switched the hook off
    bool religarEnter_ = false;            // and it was on before
    // A letter the authoriser registered whose row could not be stored: the
    // next [F2] with the same note, number and text stores it without
    // sending it again (a second send would be refused as a duplicate and
    // the registered letter lost).
    struct CartaNaoGravada {
        QString lancamento;
        QString chave;
        int sequencia = 0;
        QString texto;
        int indicador = 0;   // the accent indicator it was sent with
        TRespostaCCe resposta;
    };
    std::optional<CartaNaoGravada> naoGravada_;
};
