#pragma once
#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QPoint>
#include <QSize>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>

#include "platform/ports/PdvDevice.h"
#include "devices/PdvPosPrinterClass.h"
#include "devices/PdvPosPrinterTags.h"

class TPdvPosPrinterHook;

enum TPdvPosOperacaoCheque { agcCancelado, agcConcluido, agcSleep, agcImpressao, agcLerCMC7 };

// QR-code settings; the setters keep the values in range.
class TPdvConfigQRCode {
public:
    int Tipo() const { return tipo_; }
    void setTipo(int v) { tipo_ = qBound(1, v, 2); }
    int LarguraModulo() const { return larguraModulo_; }
    void setLarguraModulo(int v) { larguraModulo_ = qBound(1, v, 16); }
    int ErrorLevel() const { return errorLevel_; }
    void setErrorLevel(int v) { errorLevel_ = qBound(0, v, 3); }

private:
    int tipo_ = 2;
    int larguraModulo_ = 4;
    int errorLevel_ = 0;
};

struct TPdvConfigLogo {
    bool IgnorarLogo = false;
    quint8 KeyCode1 = 32;
    quint8 KeyCode2 = 32;
    quint8 FatorX = 1;
    quint8 FatorY = 1;
};

struct TPdvConfigGaveta {
    bool SinalInvertido = false;
    quint8 TempoON = 50;
    quint8 TempoOFF = 200;
};

struct TPdvConfigModoPagina {
    int Largura = 0;
    int Altura = 0;
    int Esquerda = 0;
    int Topo = 0;
    TPdvPosDirecao Direcao = dirEsquerdaParaDireita;
    quint8 EspacoEntreLinhas = 0;
};

struct TPdvECFConfigBarras {
    bool MostrarCodigo = false;
    int Altura = 0;
    int LarguraLinha = 0;
    int Margem = 0;
};

// A cheque layout (nothing in this system prints cheques).
struct TPdvPosCheque {
    QPoint Ano, Cidade;
    int CodBanco = 0;
    QPoint Complemento, Dia, Extenso, Favorecido, Mes;
    QString Nome;
    QPoint Valor;
};

class TPdvPosCheques {
public:
    TPdvPosCheques();
    QList<TPdvPosCheque> Itens;
    QString ResourceName = QStringLiteral("PdvPosCheque");
    QSize Dimensao{154, 93};
    int BancoPadrao = 0;
    bool Loaded = false;

    QString FileName() const { return fileName_; }
    // Another name of a file that does not exist is refused.
    void setFileName(const QString& nome);

private:
    QString fileName_;
};

// The lines waiting to be printed. Every change calls OnChange once.
class TPdvPosBuffer {
public:
    void Add(const QString& linha);
    void AddStrings(const QStringList& linhas);
    // Replaces the content by the lines of `texto` (LF, CR LF or CR; a final
    // line break adds no empty line).
    void setText(const QString& texto);
    // The lines, each followed by CR LF.
    QString Text() const;
    void Clear();
    int Count() const { return static_cast<int>(linhas_.size()); }
    const QString& operator[](int i) const { return linhas_[i]; }
    const QStringList& Strings() const { return linhas_; }

    std::function<void()> OnChange;

private:
    void alterado();
    QStringList linhas_;
};

// The text converted to the printer's code page (pcNone folds the accented
// letters of Windows-1252 to plain ones). A character missing from the code
// page becomes its unaccented letter when the page has it, else "?". A NUL
// character ends the converted text.
QByteArray CodificarPaginaDeCodigo(const QString& ATexto, TPdvPosPaginaCodigo APagina);

// Bytes as a readable log text: control characters by name ("[ESC]", "[LF]"),
// printable ASCII as itself, any other byte as "[" + its value + "]".
QString TraduzirBytesLog(const QByteArray& dados);

// The system's own receipt-printer driver: tagged text in, command bytes of
// the configured command set out through the port layer.
class TPdvPosPrinter {
public:
    TPdvPosPrinter();
    ~TPdvPosPrinter();
    TPdvPosPrinter(const TPdvPosPrinter&) = delete;
    TPdvPosPrinter& operator=(const TPdvPosPrinter&) = delete;

    // Command set.
    TPdvPosPrinterModelo Modelo() const { return modelo_; }
    void setModelo(TPdvPosPrinterModelo Value);
    TPdvPosPrinterClass* ModeloExterno() const { return modeloExterno_; }
    void setModeloExterno(TPdvPosPrinterClass* Value);   // not owned
    TPdvPosPrinterClass* PosPrinter() const { return posPrinter_; }
    const QStringList& TagsNaoSuportadas() const { return posPrinter_->TagsNaoSuportadas; }

    // Port.
    QString Porta() const;
    void setPorta(const QString& porta);
    TPdvDevice& Device() { return *device_; }
    const TPdvDevice& Device() const { return *device_; }
    TPdvPosPrinterHook* Hook() const { return hook_.get(); }

    bool Ativo() const { return ativo_; }
    void setAtivo(bool valor);
    void Ativar();
    void Desativar();

    // Settings.
    bool ControlePorta = false;   // open the port before and close it after every exchange
    int ColunasFonteNormal = 48;
    quint8 EspacoEntreLinhas = 0;
    TPdvPosPaginaCodigo PaginaDeCodigo = pc850;
    int LinhasEntreCupons = 0;
    bool CortaPapel = true;
    TPdvPosTipoCorte TipoCorte = ctTotal;
    int LinhasBuffer = 0;
    bool VerificarImpressora = false;
    QString ArqLOG;

    TPdvConfigQRCode ConfigQRCode;
    TPdvConfigLogo ConfigLogo;
    TPdvConfigGaveta ConfigGaveta;
    TPdvConfigModoPagina ConfigModoPagina;
    TPdvECFConfigBarras ConfigBarras;
    TPdvPosCheques& Cheques() { return *cheques_; }

    bool TraduzirTags() const { return tagProcessor_->TraduzirTags; }
    void setTraduzirTags(bool v) { tagProcessor_->TraduzirTags = v; }
    bool IgnorarTags() const { return tagProcessor_->IgnorarTags; }
    void setIgnorarTags(bool v) { tagProcessor_->IgnorarTags = v; }
    TPdvTagProcessor& TagProcessor() { return *tagProcessor_; }

    TPdvPosBuffer Buffer;

    // State.
    int Colunas() const;
    int ColunasFonteCondensada() const;
    int ColunasFonteExpandida() const;
    TPdvPosFonte FonteStatus() const { return fonteStatus_; }
    TPdvPosTipoAlinhamento Alinhamento() const { return alinhamento_; }
    bool ModoPagina() const { return modoPagina_; }
    bool Inicializada() const { return inicializada_; }
    // Capabilities: -2 not read yet, -1 the port cannot answer, 0 no, 1 yes.
    int TemGuilhotina();
    int TemCheque();
    int TemAutenticacao();
    int TemMICR();
    QByteArray LeituraCheque();

    // Events.
    std::function<void(const QString& Linha, bool& Tratado)> OnGravarLog;
    std::function<void(const QByteArray& Dados, bool& Tratado)> OnEnviarStringDevice;
    std::function<void(TPdvPosOperacaoCheque Operacao, bool& Continuar)> OnAguardarCheque;   // never raised

    // The machine's clock and the pause between steps (replaced in tests).
    std::function<QDateTime()> Agora;
    std::function<void(int ms)> Dormir;

    // Keeps the current OnEnviarStringDevice as the one to return to when an
    // external command set is left.
    void Loaded();

    // Operations.
    void Imprimir(const QString& AString = {}, bool PulaLinha = false, bool DecodificarTags = true,
                  bool CodificarPagina = true, int Copias = 1);
    void ImprimirCmd(const QByteArray& AString);
    void AbrirGaveta(int NumGaveta = 1);
    TPdvPosPrinterStatus LerStatusImpressora(int Tentativas = 1);
    QString LerInfoImpressora();
    // Sends ACmd and reads the answer: with WaitForTerminator, up to the byte of
    // value BytesToRead (the terminator is not part of the answer); otherwise
    // BytesToRead bytes, or whatever arrives within the time-out when 0.
    QByteArray TxRx(const QByteArray& ACmd, quint8 BytesToRead = 1, int ATimeOut = 500,
                    bool WaitForTerminator = false);
    void GravarLog(const QByteArray& AString, bool Traduz = false, bool AdicionaTempo = true);
    int CalcularAlturaTexto(int ALinhas) const;
    int CalcularAlturaQRCodeAlfaNumM(const QByteArray& QRCodeData) const;
    QString ConfigurarRegiaoModoPagina(int AEsquerda, int ATopo, int AAltura, int ALargura) const;
    QByteArray AjustarCodBarras(const QByteArray& ABarCode, const QByteArray& ABarCodeTag) const;
    bool PodeLerDaPorta() const;

    // The text in the code page of PaginaDeCodigo.
    QByteArray CodificarPaginaDeCodigo(const QString& ATexto) const;
    // The command set's AntesDecodificar, the tag processor, DepoisDecodificar.
    QByteArray DecodificarTags(const QByteArray& ABinaryString);

private:
    void EnviarStringDevice(const QByteArray& AString);
    void AtivarPorta();
    void DesativarPorta();
    void VerificarPortaLeitura();
    void LerCapacidades();
    void BufferAlterado();
    void ConfigurarHook();
    void RemoverHook();
    void Log(const QString& linha, bool traduz = false, bool adicionaTempo = true);
    void LogBytes(const QString& prefixo, const QByteArray& dados, const QString& sufixo = {});
    void apagarCapacidades(int valor);
    std::unique_ptr<TPdvPosPrinterClass> criarComandos(TPdvPosPrinterModelo modelo);
    void liberarComandos();

    // Tag translation (the tag processor's events).
    void RegistrarTags();
    void AoTraduzirTag(const QByteArray& ATag, QByteArray& TagTraduzida);
    void AoTraduzirTagBloco(const QByteArray& ATag, const QByteArray& ConteudoBloco, QByteArray& BlocoTraduzido);
    void AoAdicionarBlocoResposta(const QByteArray& ConteudoBloco);
    void AtualizarEstadoFonte(const QByteArray& ATag);
    QByteArray TraduzirTagPlana(const QByteArray& ATag);
    QByteArray TraduzirBloco(const QByteArray& ATag, const QByteArray& ConteudoBloco);
    QByteArray ProcessarImagem(const QByteArray& ConteudoBloco);
    QByteArray PosicionarModoPagina(const QByteArray& ConteudoBloco);

    std::unique_ptr<TPdvDevice> device_;
    std::unique_ptr<TPdvTagProcessor> tagProcessor_;
    std::unique_ptr<TPdvPosCheques> cheques_;
    std::unique_ptr<TPdvPosPrinterHook> hook_;
    QString hookMarca_;                                        // the registered brand of hook_
    std::unique_ptr<TPdvPosPrinterClass> comandosProprios_;   // the set this component created
    TPdvPosPrinterClass* posPrinter_ = nullptr;               // the set in use
    TPdvPosPrinterClass* modeloExterno_ = nullptr;
    TPdvPosPrinterModelo modelo_ = ppTexto;
    std::function<void(const QByteArray&, bool&)> onEnviarStringDeviceCarregado_;

    bool ativo_ = false;
    bool inicializada_ = false;
    bool modoPagina_ = false;
    TPdvPosFonte fonteStatus_{ftNormal};
    TPdvPosTipoAlinhamento alinhamento_ = alEsquerda;
    int temGuilhotina_ = -2;
    int temCheque_ = -2;
    int temAutenticacao_ = -2;
    int temMICR_ = -2;
};
