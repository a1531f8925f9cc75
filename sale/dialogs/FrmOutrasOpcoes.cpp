/*
 * Builds a menu of 24 buttons over the open sale and runs the operation behind each. A static
 * table ties every button to its member and handler; botao creates it and sends its click through
 * one lambda, which drops clicks while ocupado_ is set and reports exceptions. Many handlers check
 * a permission first, and most screens open modally through abrirTela. The handlers share the sale
 * in Principal and the connection in DModulo, and ocupado_ also keeps the menu from closing during
 * a resend. Code that shows message boxes turns the Enter-as-Tab switch off and restores its
 * earlier state.
 */
#include "platform/db/Query.h"
#include "sale/dialogs/FrmOutrasOpcoes.h"

#include "core/DataModulo.h"
#include "core/FrmVerificarPermissao.h"
#include "core/Funcoes.h"
#include "core/Permissoes.h"
#include "core/TeclaEnter.h"
#include "customers/CdCliente.h"
#include "customers/TelasRecebimento.h"
#include "fiscal/CartaCorrecao.h"
#include "fiscal/ConfiguracaoNFCe.h"
#include "fiscal/ConsultaNFe.h"
#include "fiscal/ContingenciaNFCe.h"
#include "fiscal/FrmCancelamentoNF.h"
#include "fiscal/ReenvioNFCe.h"
#include "payment/AdmTef.h"
#include "payment/ClassesPagamento.h"
#include "payment/DialogoTender.h"
#include "payment/FormAdmTef.h"
#include "payment/FrmPagamentoCartao.h"
#include "payment/FrmSangria.h"
#include "payment/FrmTefTela.h"
#include "platform/Excecao.h"
#include "platform/fs/Pastas.h"
#include "platform/ini/ArquivoIni.h"
#include "platform/ui/Mensagem.h"
#include "printing/ComprovanteFechamentoParcial.h"
#include "devices/FrmLeiturasECF.h"
#include "printing/FrmMeiosPagamento.h"
#include "devices/ImpressaoComprovantes.h"
#include "payment/CaixaOperacoes.h"
#include "sale/screen/FrmPrincipal.h"
#include "sale/screen/PreVisualizacaoDanfeTela.h"
#include "sale/screen/TelasOutrasOpcoes.h"

#include <algorithm>

#include <QPointer>
#include <QPushButton>

#include <memory>

TFrmOutrasOpcoes* FrmOutrasOpcoes = nullptr;

namespace {

// Throws when no sale screen exists, so callers can use the reference without a check of their
// own.
TPrincipal& tela() {
    if (!Principal) throw Excecao(QStringLiteral("A tela de venda não está aberta."));
    return *Principal;
}

// Shows a message with a single OK button. The Enter-as-Tab switch is off while the box is open,
// so that Enter answers it, and comes back on only if it was on before.
void caixa(const QString& texto, const QString& titulo, ui::Icone icone) {
    const bool ligado = processaMsgAtivo();
    NaoProcessaMsg();
    ui::mostrar({texto, titulo, icone, ui::Botoes::Ok, ui::Resposta::Ok});
    if (ligado) ProcessaMsg();
}

bool temAcesso(const QString& codigo, const QString& nivel) {
    // Only the answer "N" refuses; whatever else verificarAcesso returns lets the caller go on.
    return verificarAcesso(tela().turno.permissoes, codigo, nivel) != QLatin1String("N");
}

// A modal screen created for one use and freed afterwards.
template <class T, class... A>
void mostrarUmaVez(A&&... argumentos) {
    // The unique_ptr frees the screen as soon as exec returns, and also if it throws. Deleting a
    // widget removes it from its parent, so the parent does not delete it a second time.
    std::unique_ptr<T> f(new T(std::forward<A>(argumentos)...));
    f->exec();
}

// The pending NFC-e of the last 31 days sent to the authoriser: all of them
// with messages, or at most 75 silently (the partial closing).
void reenviarNFCe(bool todas) {
    TPrincipal& p = tela();
    const nfe::ConfiguracaoEnvio configuracao =
        lerConfiguracaoNFCe(caminhoNaInstalacao(QStringLiteral("NFCe.ini")), pastaInstalacao(), p.turno.proxyNFe,
                            p.turno.proxyUsuario, p.turno.proxySenha);
    // The resend receives its settings and the connection string instead of the open connection,
    // so the command and lock timeouts in force here have to be copied across.
    TAmbienteReenvio ambiente;
    ambiente.pastaBase = pastaInstalacao();
    ambiente.dataServidor = p.PegaDatabanco().date();
    ambiente.autorizadorNFCe = p.turno.autorizadorNFCe;
    ambiente.ambienteNFe = p.turno.ambienteNFe;
    ambiente.tempoDeComando = DModulo->Conexao.tempoDeComando();
    ambiente.esperaPorBloqueio = DModulo->Conexao.esperaPorBloqueio();
    const TRelatorioReenvio feito =
        enviarNFCeOffLine(todas ? 1 : 0, DModulo->Conexao.stringConexao(),
                          [configuracao] { return std::make_unique<nfe::TEnvioNFCeSoap>(configuracao); }, ambiente);
    // The DANFE preview of the additional-data dialog shows this note.
    if (!feito.ultimoXmlEnviado.isEmpty()) guardarXmlEnvioNota(feito.ultimoXmlEnviado);
}

// The release dialog shown whatever the operator holds (no silent check
// first), with the Enter-as-Tab switch off around it and on again after.
bool liberarSempre(QWidget* pai, const QString& codigo, const QString& titulo) {
    int liberador = 0;
    NaoProcessaMsg();
    // A destructor does the switching on, so it happens on every way out, including an exception
    // from the release dialog. It has to be declared before the call that it covers.
    struct Religar {
        ~Religar() { ProcessaMsg(); }
    } religar;
    return TfrmVerificarPermissao::liberar(pai, codigo, QStringLiteral("V"), titulo, tela().nomeUsuarioLogado,
                                           liberador);
}

const QString SOMENTE_ECF = QStringLiteral("Rotina disponível somente para emissor de cupom fiscal");

// Marks the menu busy while it lives; back as it was after.
class MenuOcupado {
public:
    // Remembers the earlier value instead of assuming false, so a nested guard does not clear the
    // flag of the outer one.
    explicit MenuOcupado(bool& ocupado) : ocupado_(ocupado), antes_(ocupado) { ocupado_ = true; }
    ~MenuOcupado() { ocupado_ = antes_; }
    MenuOcupado(const MenuOcupado&) = delete;
    MenuOcupado& operator=(const MenuOcupado&) = delete;

private:
    bool& ocupado_;
    bool antes_;
};

}  // namespace

// Creates the window, then the buttons from the table, then the final layout. The order matters:
// dispor measures the buttons collected in botoes_, and FormCreate uses the member pointers that
// the table loop fills.
TFrmOutrasOpcoes::TFrmOutrasOpcoes(QWidget* pai) : QDialog(pai) {
    setObjectName(QStringLiteral("FrmOutrasOpcoes"));
    setWindowTitle(QStringLiteral("Outras opções"));
    setWindowFlags(Qt::Dialog | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
    setFixedSize(633, 390);
    setAutoFillBackground(true);
    QPalette paleta = palette();
    paleta.setColor(QPalette::Window, QColor(204, 218, 255));
    setPalette(paleta);
    QFont fonte(QStringLiteral("Tahoma"));
    fonte.setPixelSize(11);
    setFont(fonte);

    // The buttons row by row, left to right (also the tab order).
    using F = TFrmOutrasOpcoes;
    // One row of the table. campo and handler are pointers to members, so a single loop can fill
    // the right field and connect the right method for each button.
    struct Definicao {
        const char* legenda;
        const char* nome;
        const char* dica;
        QPushButton* F::*campo;
        void (F::*handler)();
    };
    // A button's place in this table decides its place on screen and in the tab order. The 24
    // entries fill the six rows of four that botao knows; a 25th would need a seventh entry in its
    // topo array.
    static const Definicao definicoes[] = {
        {"Suprimento...", "btnSuprimento", "Adiciona valor ao caixa para troco ou pagamento de duplicatas",
         &F::btnSuprimento, &F::btnSuprimentoClick},
        {"Baixar Crediário...", "BitBtn2", "Possibilita a baixa em contas a receber", &F::BitBtn2, &F::BitBtn2Click},
        {"Reimprimir Pedido...", "btnConsultarNF", "Reimprimir Pedido.", &F::btnConsultarNF, &F::btnConsultarNFClick},
        {"Consultar Pedidos...", "btnConsultarNFS", "Consultar NF-s", &F::btnConsultarNFS, &F::btnConsultarNFSClick},
        {"Sangria...", "btnSangria", "Retira um valor do caixa.", &F::btnSangria, &F::btnSangriaClick},
        {"Cancelar Pedido...", "BitBtn4", "Cancelar pedidos emitidos.", &F::BitBtn4, &F::BitBtn4Click},
        {"Consultar Financeiro...", "btnInulizar", "Consultar o financeiro do cliente...", &F::btnInulizar,
         &F::btnInulizarClick},
        {"Definir NFC-e off-line", "btnTipoNfc", "Define o modo da NFC-e, para esta máquina.", &F::btnTipoNfc,
         &F::btnTipoNfcClick},
        {"Fechamento Parcial Caixa", "BitBtn1",
         "Fecha o caixa momentaneamente.  O mesmo poderá ser aberto novamente.", &F::BitBtn1, &F::BitBtn1Click},
        {"Resumo do Cx. pedidos...", "btnImpressoraNFC", "Imprime um resumo dos totais deste caixa.",
         &F::btnImpressoraNFC, &F::btnImpressoraNFCClick},
        {"Carta de Correção...", "btnCartaCorrecao", "Emissão de carta de correção.", &F::btnCartaCorrecao,
         &F::btnCartaCorrecaoClick},
        {"Reenviar NFC-e off-line...", "btnEnviarNFCOffLine",
         "Envia as NFC-e emitidas em off line, para o servidor da Sefaz.", &F::btnEnviarNFCOffLine,
         &F::btnEnviarNFCOffLineClick},
        {"Restaurar NF-e NFC-e", "btnRestaurarNota", "Salvar os dados de uma nota fiscal a partir do seu XML",
         &F::btnRestaurarNota, &F::btnRestaurarNotaClick},
        {"Administrativo TEF...", "BitBtn5", "Executa o módulo TEF adiministrativamente...", &F::BitBtn5,
         &F::BitBtn5Click},
        {"Executar Módulo TEF...", "btnTef", "Abre o módulo TEF para passar um valor no cartão", &F::btnTef,
         &F::btnTefClick},
        {"Pular numeração NFC-e", "btn1",
         "Selecionar esta opção SOMENTE quando o Web Service da Sefaz informar que a nota está em duplicidade.",
         &F::btn1, &F::btn1Click},
        {"Leitua X", "btnLeituraX", "Emissão de uma leitura X (disponível somente para ECF)", &F::btnLeituraX,
         &F::btnLeituraXClick},
        {"Redução Z (fechar caixa)", "btnReducaoZ",
         "Fechamento do caixa e emissão da Redução Z (disponível somente para ECF)", &F::btnReducaoZ,
         &F::btnReducaoZClick},
        {"LMF Simplificada", "btnMemoriaFSimples",
         "Emissão de memória fiscal Simplificada (disponível somente para ECF)", &F::btnMemoriaFSimples,
         &F::btnMemoriaFSimplesClick},
        {"LMF Completa", "btnMemoriaFC", "Emissão de memória fiscal Completa (disponível somente para ECF)",
         &F::btnMemoriaFC, &F::btnMemoriaFCClick},
        {"Espelho MFD", "btnEspelhoMFD",
         "Gera arquivo eletrônico da Memória de Fita Detalhe (disponível somente para ECF)", &F::btnEspelhoMFD,
         &F::btnEspelhoMFDClick},
        {"Arquivo MFD", "btnArquivoMFD",
         "Gera o arquivo MFD, em formato TXT, conforme lay out Ato COTEP/ICMS 17/04. (disponível somente para ECF)",
         &F::btnArquivoMFD, &F::btnArquivoMFDClick},
        {"Cadastro de Cliente...", "btnNotadaGente", "Cadastro de clientes", &F::btnNotadaGente,
         &F::btnNotadaGenteClick},
        {"Sai&r", "BitBtn3", "Fecha este formulário", &F::BitBtn3, &F::BitBtn3Click},
    };
    int i = 0;
    for (const Definicao& d : definicoes) {
        // Turns the running index into a row and column counted from 1: i = 5, "Cancelar
        // Pedido...", gives 5 / 4 + 1 = 2 and 5 % 4 + 1 = 2, the second button of the second row.
        this->*d.campo = botao(QString::fromUtf8(d.legenda), QString::fromUtf8(d.nome), QString::fromUtf8(d.dica),
                               i / 4 + 1, i % 4 + 1, d.handler);
        ++i;
    }
    // Links each button to the one before it, so Tab follows the table whatever happens to the
    // positions.
    for (int i = 1; i < botoes_.size(); ++i) setTabOrder(botoes_[i - 1], botoes_[i]);
    dispor();
    FormCreate();
}

// Every caption whole with the screen's fonts: the columns widen to the
// widest caption (the form still within a 1 024-pixel screen; beyond that
// the captions' font shrinks).
void TFrmOutrasOpcoes::dispor() {
    // The maximum follows from the 1024-pixel limit: two margins of 8, four columns of 246 and
    // three gaps of 5 make 1015.
    constexpr int margem = 8, vao = 5, folga = 16, larguraMinima = 151, larguraMaxima = 246;
    // Measures the widest caption with its button's current font. The '&' is removed because it
    // only marks the mnemonic and is not drawn: "Sai&r" is measured as "Sair".
    const auto maiorLegenda = [this] {
        int maior = 0;
        for (const QPushButton* b : botoes_) {
            QString texto = b->text();
            texto.remove(QLatin1Char('&'));
            maior = std::max(maior, b->fontMetrics().horizontalAdvance(texto));
        }
        return maior;
    };
    // Shrinks the fonts one step at a time until the widest caption plus its padding fits the
    // largest column. The loop also ends when a pass changes nothing, which happens once the
    // buttons reach the smallest size allowed.
    while (maiorLegenda() + folga > larguraMaxima) {
        bool menor = false;
        for (QPushButton* b : botoes_) {
            QFont f = b->font();
            // A QFont holds its size in pixels or in points, and pixelSize() is -1 in the second
            // case, so each unit has its own floor (8 pixels or 6 points) and its own step.
            if (f.pixelSize() > 0 ? f.pixelSize() <= 8 : f.pointSizeF() <= 6) break;
            if (f.pixelSize() > 0)
                f.setPixelSize(f.pixelSize() - 1);
            else
                f.setPointSizeF(f.pointSizeF() - 0.5);
            b->setFont(f);
            menor = true;
        }
        if (!menor) break;
    }
    // A widest caption of 120 pixels needs 136 and gets the minimum of 151; one of 200 gets 216.
    const int largura = std::clamp(maiorLegenda() + folga, larguraMinima, larguraMaxima);
    for (int i = 0; i < botoes_.size(); ++i) {
        QPushButton* b = botoes_[i];
        // Replaces the provisional x and width that botao gave; y and height stay. The column
        // comes from i % 4, the same rule the constructor used, so each button remains in its own
        // row.
        b->setGeometry(margem + (i % 4) * (largura + vao), b->y(), largura, b->height());
    }
    // The window follows the columns: at the minimum it is 16 + 604 + 15 = 635 pixels wide, which
    // replaces the 633 set in the constructor. The height does not change.
    setFixedSize(2 * margem + 4 * largura + 3 * vao, height());
}

// Creates one button at a row and column counted from 1, connects it and appends it to botoes_.
// The dialog owns it as its parent. Calls must come in screen order, because dispor and the tab
// order work from positions in that list.
QPushButton* TFrmOutrasOpcoes::botao(const QString& legenda, const QString& nome, const QString& dica, int linha,
                                     int coluna, void (TFrmOutrasOpcoes::*handler)()) {
    static const int esquerda[] = {8, 162, 318, 474};
    static const int topo[] = {9, 72, 135, 198, 261, 324};
    auto* b = new QPushButton(legenda, this);
    b->setObjectName(nome);
    b->setToolTip(dica);
    // Row 2, column 2 starts at 162, 72. The y is final, while x and width hold only until dispor
    // runs.
    b->setGeometry(esquerda[coluna - 1], topo[linha - 1], 151, 57);
    QFont fonte(QStringLiteral("MS Sans Serif"));
    fonte.setBold(true);
    b->setFont(fonte);
    // Navy captions on the buttons that work; a disabled one is drawn grey.
    QPalette paleta = b->palette();
    paleta.setColor(QPalette::Active, QPalette::ButtonText, QColor(0, 0, 128));
    paleta.setColor(QPalette::Inactive, QPalette::ButtonText, QColor(0, 0, 128));
    paleta.setColor(QPalette::Disabled, QPalette::ButtonText, QColor(128, 128, 128));
    b->setPalette(paleta);
    b->setAutoDefault(false);
    // A handler's failure is told and the menu goes on. A click while the
    // menu is busy (see ocupado()) is dropped.
    connect(b, &QPushButton::clicked, this, [this, handler] {
        if (ocupado_) return;
        // An exception must not leave a slot and run into Qt's event loop. Handlers that tidy up
        // and rethrow, such as BitBtn4Click and btn1Click, count on this catch to tell the
        // operator.
        try {
            (this->*handler)();
        } catch (const std::exception& e) {
            caixa(mensagemDe(e), QStringLiteral("Erro"), ui::Icone::Erro);
        }
    });
    botoes_ << b;
    return b;
}

QList<QPushButton*> TFrmOutrasOpcoes::botoes() const { return botoes_; }

void TFrmOutrasOpcoes::reject() {
    // Esc, the window's close button and close() all reach QDialog through reject(), so this one
    // test keeps the menu open while it is busy. QDialog ignores the close event if the dialog is
    // still visible afterwards.
    if (ocupado_) return;
    QDialog::reject();
}

void TFrmOutrasOpcoes::FormCreate() {
    // A disabled button emits no clicked signal, so the handlers of these buttons cannot be
    // started from the menu until something enables them.
    for (QPushButton* b : {btnTipoNfc, btnEnviarNFCOffLine, BitBtn1, btnCartaCorrecao, btnRestaurarNota, BitBtn5,
                           btnTef, btn1, btnLeituraX, btnReducaoZ, btnMemoriaFSimples, btnMemoriaFC, btnEspelhoMFD,
                           btnArquivoMFD})
        b->setEnabled(false);
}

// Runs the creation and the showing of a screen under one catch. The error ends here as a warning,
// so code after the call still runs; BitBtn4Click relies on that to put the operator back.
void TFrmOutrasOpcoes::abrirTela(const std::function<void()>& criarEMostrar) {
    try {
        criarEMostrar();
    } catch (const std::exception& e) {
        caixa(QStringLiteral("Não foi possível abrir a tela. Motivo: ") + mensagemDe(e), QStringLiteral("Aviso"),
              ui::Icone::Aviso);
    }
}

bool TFrmOutrasOpcoes::liberar(const QString& codigo, const QString& titulo, int& liberador) {
    TPrincipal& p = tela();
    // An operator who holds the permission passes without a dialog, and liberador is left
    // untouched. Callers start it at 0, so 0 afterwards means that no one else had to release the
    // operation.
    if (possuiPermissao(p.turno.permissoes, codigo, QStringLiteral("V"))) return true;
    const bool ligado = processaMsgAtivo();
    const bool concedido =
        TfrmVerificarPermissao::liberar(this, codigo, QStringLiteral("V"), titulo, p.nomeUsuarioLogado, liberador);
    // The release dialog may leave the Enter-as-Tab switch off, so it is turned on again if it was
    // on before.
    if (ligado) ProcessaMsg();
    return concedido;
}

QString TFrmOutrasOpcoes::textoPainelOffLine(const QString& atual, const QString& sufixo) {
    // Rebuilds the panel text from its first two fields only, so a suffix added earlier as the
    // third field disappears: "A | B | NFC-e Off-Line" with an empty suffix is reduced to the A
    // and B part.
    return pegaCampoDelimitado(atual, QStringLiteral("|"), 1) + QStringLiteral(" | ") +
           pegaCampoDelimitado(atual, QStringLiteral("|"), 2) + sufixo;
}

// --- the handlers, in the order of the buttons -------------------------------------------------

void TFrmOutrasOpcoes::btnSuprimentoClick() {
    TPrincipal& p = tela();
    int supervisor = 0;
    if (!liberar(QStringLiteral("834"), QStringLiteral("Adicionar suprimento em dinheiro no caixa."), supervisor)) return;
    // pedirTexto edits this text in place, so the starting value is also what remains after a
    // cancel.
    QString texto = QStringLiteral("0,00");
    const bool ligado = processaMsgAtivo();
    NaoProcessaMsg();
    ui::pedirTexto(QStringLiteral("Suprimento de caixa"),
                   QStringLiteral("Digite o valor em dinheiro para adicionar ao caixa R$"), texto, this);
    if (ligado) ProcessaMsg();
    // Cancel keeps the default; a text that is not a number counts as 0.
    // Money put into the drawer: at the cent (10,005 is 10,01; 0,004 is 0).
    const Currency valor = TDialogoTender::lerValorNoCentavo(texto).value_or(Currency());
    // Cancelling, unreadable text, zero and negative amounts all end here, before anything is
    // recorded.
    if (valor <= Currency()) {
        caixa(QStringLiteral("Não foi possível fazer este suprimento."), QStringLiteral("Atenção"), ui::Icone::Aviso);
        return;
    }
    // Records whoever released the operation, or the operator when no release was needed and
    // supervisor is still 0.
    const QString autorizador = supervisor != 0 ? QString::number(supervisor) : p.turno.codigoOperador;
    p.salvarSupSangAberturaCaixa(CAIXA_SUPRIMENTO, valor, autorizador, QString(), 0);
}

void TFrmOutrasOpcoes::BitBtn2Click() {
    if (!temAcesso(QStringLiteral("26"), QStringLiteral("B"))) return;
    abrirTela([this] { telasRecebimento().abrirReceberParcial(this); });
}

void TFrmOutrasOpcoes::btnConsultarNFClick() {
    TPrincipal& p = tela();
    int supervisor = 0;
    if (!liberar(QStringLiteral("413"), QStringLiteral("Acesso a reimpressão de pedido."), supervisor)) return;
    // The reprint is handed the sale screen itself, so it does not start while that screen holds a
    // recipient.
    if (p.dest) {
        caixa(QStringLiteral("Existe um destinatário selecinado, retonte a tela principal e clique no botão cancelar. "
                             "Depois retorne, e selecione novamente o botão Reimpressão NF"),
              QStringLiteral("Aviso"), ui::Icone::Informacao);
        return;
    }
    abrirTela([this, &p] { abrirReimpressaoPedido(p, this); });
}

void TFrmOutrasOpcoes::btnConsultarNFSClick() {
    abrirTela([this] {
        // From the shift's business date (its till rows' day) to the
        // server's, the day its sales are stored under; a shift date that
        // cannot be read leaves the server's (or the computer's).
        QDate dia;
        try {
            // If this throws, dia stays a default QDate, which is invalid, and
            // periodoPedidosDoTurno receives it that way.
            if (Principal) dia = Principal->PegaDatabanco().date();
        } catch (const Excecao&) {
        }
        const TPeriodoPedidos periodo = periodoPedidosDoTurno(dia, db::lerDataDoServidor(DModulo->Conexao));
        mostrarUmaVez<TFrmConsultaNFe>(DModulo->Conexao, this, periodo.inicio, periodo.fim);
    });
}

void TFrmOutrasOpcoes::btnSangriaClick() {
    abrirTela([this] { mostrarUmaVez<TFormSangria>(this); });
}

void TFrmOutrasOpcoes::BitBtn4Click() {
    TPrincipal& p = tela();
    // Kept from the start because p.cdOperadorCancelamento is changed during the operation and has
    // to return to this value. With operator 12 and a release by 7, the field goes from 0 to 7 for
    // the cancellation screen and back to 12 at the end.
    const int operador = p.turno.codigoOperador.toInt();
    bool permitido = true;
    if (possuiPermissao(p.turno.permissoes, QStringLiteral("616"), QStringLiteral("V"))) {
        p.cdOperadorCancelamento = operador;
    } else {
        // Cleared before the release dialog, which receives the field by reference, so that 0
        // afterwards means no releasing user was filled in.
        p.cdOperadorCancelamento = 0;
        const bool ligado = processaMsgAtivo();
        try {
            permitido = TfrmVerificarPermissao::liberar(this, QStringLiteral("616"), QStringLiteral("V"),
                                                        QStringLiteral("Cancelamento de Nota Fiscal emitida"),
                                                        p.nomeUsuarioLogado, p.cdOperadorCancelamento);
        } catch (...) {
            // Puts the operator back before the error travels on, since the last line of the
            // method is not reached in this case.
            p.cdOperadorCancelamento = operador;
            throw;
        }
        if (ligado) ProcessaMsg();
    }
    if (permitido) {
        // A release without a user code is attributed to the operator.
        if (p.cdOperadorCancelamento == 0) p.cdOperadorCancelamento = operador;
        abrirTela([this, &p] {
            TAmbienteCancelamento ambiente;
            ambiente.cdOperadorCancelamento = p.cdOperadorCancelamento;
            ambiente.excluirPrevendaAoCancelar = p.perfil.excluirPrevendaAoCancelarPedido;
            mostrarUmaVez<TFrmCancelamentoNF>(DModulo->Conexao, &p.registroDeEventos, ambiente, this);
        });
    }
    // Reached after success, refusal or an error that abrirTela has already reported. A release
    // therefore covers one opening of the cancellation screen and does not carry over to the next.
    p.cdOperadorCancelamento = operador;
}

void TFrmOutrasOpcoes::btnInulizarClick() {
    abrirTela([this] { telasRecebimento().abrirCreditoCliente(this); });
}

void TFrmOutrasOpcoes::btnTipoNfcClick() {
    TPrincipal& p = tela();
    if (!liberarSempre(this, QStringLiteral("628"), QStringLiteral("Permtir emitir as NFC-e em contingencia off-line")))
        return;
    QString sufixo;
    // Switches between the two modes. The button's caption names what the next click will do, not
    // the current mode, so it has to change together with nfceOffLine.
    if (nfceOffLine) {
        nfceOffLine = false;
        btnTipoNfc->setText(QStringLiteral("Definir NFC-e Off-line"));
        caixa(QStringLiteral("Cancelado a contingencia off-line para as NFC-e."), QStringLiteral("Aviso"),
              ui::Icone::Informacao);
    } else {
        nfceOffLine = true;
        btnTipoNfc->setText(QStringLiteral("Definir NFC-e On-line"));
        sufixo = QStringLiteral(" | NFC-e Off-Line");
        caixa(QStringLiteral("As NFC-e, serão emitidas em contingencia off-line. Será necessário seu envio em até 24 "
                             "horas."),
              QStringLiteral("Aviso"), ui::Icone::Informacao);
    }
    btnTipoNfc->repaint();
    // Panel 1 is the second one, hence the test for more than one. When going back on-line sufixo
    // is empty, and the rebuilt text loses the off-line mark.
    if (p.statStbPrincipal && p.statStbPrincipal->quantidadeDePaineis() > 1)
        p.statStbPrincipal->setTexto(1, textoPainelOffLine(p.statStbPrincipal->texto(1), sufixo));
}

void TFrmOutrasOpcoes::BitBtn1Click() {
    TPrincipal& p = tela();
    // A total above zero means a sale is under way. This is tested before the permission, so no
    // one is asked to release a closing that cannot happen.
    if (p.totaisNF && p.totaisNF->_vTotalNF > Currency()) {
        caixa(QStringLiteral("O sistema está em processo de emissão de pedido. Finalize ou cancele o mesmo, antes de "
                             "fechar parcialmente o caixa"),
              QStringLiteral("Atenção"), ui::Icone::Aviso);
        return;
    }
    int supervisor = 0;
    if (!liberar(QStringLiteral("832"), QStringLiteral("Emissão Meios de Pagamento"), supervisor)) return;
    const bool ligado = processaMsgAtivo();
    NaoProcessaMsg();
    const ui::Resposta r = ui::mostrar({QStringLiteral("Tem certeza que deseja fechar o caixa parcialmente?"),
                                        QStringLiteral("Confirmação"), ui::Icone::Pergunta, ui::Botoes::SimNao,
                                        ui::Resposta::Sim});
    if (ligado) ProcessaMsg();
    if (r != ui::Resposta::Sim) return;
    TTurnoFechamento turno;
    turno.dataServidor = p.turno.dataServidor;
    // toInt gives 0 for a text that is not a number, so an unreadable shift, till or operator
    // reaches the closing as 0.
    turno.turno = p.vTurno.toInt();
    turno.caixa = p.numeroDoCaixaECF.toInt();
    turno.operador = p.turno.codigoOperador.toInt();
    // The closing receives its steps as functions and decides itself when to run them. The lambdas
    // refer to this menu and to the sale screen, so both must still exist when a step is called.
    TPassosFechamento passos;
    passos.terminarOperacaoDeCaixa = [&p] { return operacoesDoCaixa(p)->resolverAntesDoFechamento(); };
    passos.reenviarNFCe = [this] {
        // Blocks clicks and closing for just the length of the resend, which here runs in its
        // silent, limited form.
        const MenuOcupado ocupado(ocupado_);
        reenviarNFCe(false);
    };
    passos.encerrar = [] { TPrincipal::encerrarPrograma(0); };
    executarFechamentoParcial(DModulo->Conexao, p.impressaoComprovantes(), turno, passos);
}

void TFrmOutrasOpcoes::btnImpressoraNFCClick() {
    TPrincipal& p = tela();
    int supervisor = 0;
    if (!liberar(QStringLiteral("513"), QStringLiteral("Emissão Meios de Pagamento"), supervisor)) return;
    // The maker's footer line: Quorvel.ini [RESUMO_CAIXA] rodape, empty when unset.
    const QString rodape = ArquivoIni::lerTexto(caminhoNaInstalacao(QStringLiteral("Quorvel.ini")),
                                                QStringLiteral("RESUMO_CAIXA"), QStringLiteral("rodape"));
    abrirTela([this, &p, rodape] {
        mostrarUmaVez<TFrmMeiosPagamento>(DModulo->Conexao, p.impressaoComprovantes(), rodape, p.isECF, this);
    });
}

void TFrmOutrasOpcoes::btnCartaCorrecaoClick() {
    if (!temAcesso(QStringLiteral("60"), QStringLiteral("V"))) return;
    TPrincipal& p = tela();
    abrirTela([this, &p] {
        // Collects the issuer, proxy and certificate data for the correction letter. conexao and
        // autorizadorNFCe are pointers to objects that belong to others, which must outlive the
        // modal screen.
        TContextoCCe c;
        c.conexao = &DModulo->Conexao;
        c.pastaBase = pastaInstalacao();
        // The date is read inside abrirTela, so a failure here is shown as a warning and the
        // screen is not created.
        c.dataServidor = p.PegaDatabanco().date();
        c.ambienteNFe = p.turno.ambienteNFe;
        c.notaNFC = p.isNFC;
        c.autorizadorNFCe = &p.turno.autorizadorNFCe;
        c.certificadoDigital = p.turno.certificadoDigital;
        c.proxyNFe = p.turno.proxyNFe;
        c.proxyUsuario = p.turno.proxyUsuario;
        c.proxySenha = p.turno.proxySenha;
        c.razaoSocial = p.razaoSocialEmitente;
        c.endereco = p.enderecoEmitente;
        c.numero = p.numeroLogradouroEmitente;
        c.cep = p.cepEmitente;
        c.bairro = p.bairroEmitente;
        c.cidade = p.cidadeEmitente;
        c.uf = p.vEstado;
        c.fone = p.foneEmitente;
        mostrarUmaVez<TFrmCartaCorrecao>(c, criarEnvioCCe(), this);
    });
}

void TFrmOutrasOpcoes::btnEnviarNFCOffLineClick() {
    // Held until the method ends, even by an exception, so a second click cannot start another
    // resend while this one runs and the menu cannot be closed under it.
    const MenuOcupado ocupado(ocupado_);
    reenviarNFCe(true);
}

void TFrmOutrasOpcoes::btnRestaurarNotaClick() {
    // The menu closes only when the restoring reports success; otherwise it stays open for another
    // choice.
    if (restaurarNotaNaTela(tela(), this)) close();
}

void TFrmOutrasOpcoes::BitBtn5Click() {
    TPrincipal& p = tela();
    // Without tipo_TEF the administrative function is called directly with its request and
    // response folders; with it, a screen of its own is opened instead.
    if (!p.tipo_TEF) {
        funcoesAdmTef(QStringLiteral("C:\\TEF_DIAL\\Req\\"), QStringLiteral("C:\\TEF_DIAL\\Resp\\"), contextoAdmTefTela());
        return;
    }
    abrirTela([this] { mostrarUmaVez<TFormAdmTef>(this, contextoAdmTefTela(), contextoComprovanteTefTela()); });
}

void TFrmOutrasOpcoes::btnTefClick() {
    TPrincipal& p = tela();
    // The module's payment would take the place of the sale's payment and cards.
    if (!p.listaDeItensEstaVazia() || pagamentoComposto || (p.totaisNF && p.totaisNF->_vTotalNF > Currency())) {
        caixa(QStringLiteral("Finalize ou cancele a venda em andamento antes de usar o módulo TEF."),
              QStringLiteral("Atenção"), ui::Icone::Aviso);
        return;
    }
    executarModuloTef(this, &DModulo->Conexao, contextoComprovanteTefTela());
}

void TFrmOutrasOpcoes::btn1Click() {
    TPrincipal& p = tela();
    // An empty CSC token is taken to mean that NFC-e is not enabled on this machine. This is the
    // one way out that leaves the menu open.
    if (p.turno.tokenCSC.isEmpty()) {
        caixa(QStringLiteral("Somente permitido quando NFC-e estiver habilitada nesta máquina"),
              QStringLiteral("Atenção"), ui::Icone::Aviso);
        return;
    }
    bool concedido = false;
    try {
        concedido = liberarSempre(this, QStringLiteral("628"), QStringLiteral("Permtir pular a numeração da NFC-e"));
    } catch (...) {
        // The menu closes on this path as well; the rethrown error is then shown by the click
        // handler in botao.
        close();
        throw;
    }
    if (concedido) pularNumeroNFCe(DModulo->Conexao, QStringLiteral("1"), true);
    // Reached whether or not the release was granted, so each new attempt starts from a reopened
    // menu.
    close();
}

void TFrmOutrasOpcoes::somenteCupomFiscal() { caixa(SOMENTE_ECF, QStringLiteral("Aviso"), ui::Icone::Informacao); }

void TFrmOutrasOpcoes::btnLeituraXClick() { somenteCupomFiscal(); }
void TFrmOutrasOpcoes::btnReducaoZClick() { somenteCupomFiscal(); }

void TFrmOutrasOpcoes::btnMemoriaFSimplesClick() {
    // Without a fiscal printer the operator gets the notice and no screen is created; the three
    // handlers below use the same gate.
    if (!tela().isECF) return somenteCupomFiscal();
    abrirTela([this] { (new TMFLMFS(this))->exec(); });
}

void TFrmOutrasOpcoes::btnMemoriaFCClick() {
    if (!tela().isECF) return somenteCupomFiscal();
    abrirTela([this] { (new TMFLMFC(this))->exec(); });
}

void TFrmOutrasOpcoes::btnEspelhoMFDClick() {
    if (!tela().isECF) return somenteCupomFiscal();
    abrirTela([this] { (new TFrmEspelhoMDF(this))->exec(); });
}

void TFrmOutrasOpcoes::btnArquivoMFDClick() {
    if (!tela().isECF) return somenteCupomFiscal();
    abrirTela([this] { (new TFrmArqMDF(this))->exec(); });
}

void TFrmOutrasOpcoes::btnNotadaGenteClick() {
    // Leaves before the customer screen is created when the access answer is "N".
    if (!temAcesso(QStringLiteral("11"), QStringLiteral("V"))) return;
    abrirTela([this] { abrirCadastroDeCliente(this); });
}

void TFrmOutrasOpcoes::BitBtn3Click() { close(); }
