/*
 * Shows the sale screen's menu of secondary operations as a grid of buttons and runs the one
 * pressed. A click goes through the wrapper that botao installs, then to a handler, which checks
 * permission, refuses when a sale in progress would be disturbed, and opens a modal screen or
 * calls the routine. Handlers work on the live sale screen (Principal) and on the shared
 * connection in DModulo. While a prompt is open, several of them switch the program's ProcessaMsg
 * state off and afterwards put it back.
 */
#include "sale/FrmOutrasOpcoes.h"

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
#include "payment/FormAdmTef.h"
#include "payment/FrmPagamentoCartao.h"
#include "payment/FrmSangria.h"
#include "payment/FrmTefTela.h"
#include "platform/Excecao.h"
#include "platform/fs/Pastas.h"
#include "platform/ini/ArquivoIni.h"
#include "platform/ui/Mensagem.h"
#include "printing/ComprovanteFechamentoParcial.h"
#include "printing/FrmLeiturasECF.h"
#include "printing/FrmMeiosPagamento.h"
#include "printing/ImpressaoComprovantes.h"
#include "sale/CaixaOperacoes.h"
#include "sale/FrmPrincipal.h"
#include "sale/TelasOutrasOpcoes.h"

#include <QPointer>
#include <QPushButton>

#include <memory>

TFrmOutrasOpcoes* FrmOutrasOpcoes = nullptr;

namespace {

// The way this code reaches the sale screen: it throws when none is open, so handlers can use the
// reference without testing the pointer.
TPrincipal& tela() {
    if (!Principal) throw Excecao(QStringLiteral("A tela de venda não está aberta."));
    return *Principal;
}

// Shows a message with only an OK button. ProcessaMsg is off while the box is open and is turned
// on again only if it was on before, so a caller that had switched it off itself finds it still
// off.
void caixa(const QString& texto, const QString& titulo, ui::Icone icone) {
    const bool ligado = processaMsgAtivo();
    NaoProcessaMsg();
    ui::mostrar({texto, titulo, icone, ui::Botoes::Ok, ui::Resposta::Ok});
    if (ligado) ProcessaMsg();
}

// A plain test of the operator's own rights: any answer but "N" passes. Unlike liberar, it doesn't
// go on to the supervisor's authorisation screen.
bool temAcesso(const QString& codigo, const QString& nivel) {
    return verificarAcesso(tela().turno.permissoes, codigo, nivel) != QLatin1String("N");
}

// A modal screen created for one use and freed afterwards.
template <class T, class... A>
void mostrarUmaVez(A&&... argumentos) {
    std::unique_ptr<T> f(new T(std::forward<A>(argumentos)...));
    f->exec();
}

// The pending NFC-e of the last 31 days sent to the authoriser: all of them
// with messages, or at most 75 silently (the partial closing).
void reenviarNFCe(bool todas) {
    TPrincipal& p = tela();
    // Read anew on each run, so a change in NFCe.ini or in the turn's proxy settings takes effect
    // without reopening the menu.
    const nfe::ConfiguracaoEnvio configuracao =
        lerConfiguracaoNFCe(caminhoNaInstalacao(QStringLiteral("NFCe.ini")), pastaInstalacao(), p.turno.proxyNFe,
                            p.turno.proxyUsuario, p.turno.proxySenha);
    TAmbienteReenvio ambiente;
    ambiente.pastaBase = pastaInstalacao();
    ambiente.dataServidor = p.PegaDatabanco().date();
    ambiente.autorizadorNFCe = p.turno.autorizadorNFCe;
    ambiente.ambienteNFe = p.turno.ambienteNFe;
    // The first argument selects the mode: 1 for the full run, 0 for the limited silent one. The
    // factory holds its own copy of the configuration, so the senders it makes don't depend on
    // this function's local variable.
    enviarNFCeOffLine(todas ? 1 : 0, DModulo->Conexao.stringConexao(),
                      [configuracao] { return std::make_unique<nfe::TEnvioNFCeSoap>(configuracao); }, ambiente);
}

const QString SOMENTE_ECF = QStringLiteral("Rotina disponível somente para emissor de cupom fiscal");

}  // namespace

// Builds the window and its buttons, then chains the tab order and calls FormCreate. The size is
// fixed because botao places the buttons at absolute positions.
TFrmOutrasOpcoes::TFrmOutrasOpcoes(QWidget* pai) : QDialog(pai) {
    setObjectName(QStringLiteral("FrmOutrasOpcoes"));
    setWindowTitle(QStringLiteral("Outras opções"));
    // Listing the flags explicitly leaves the title bar with the system menu and the close button
    // only.
    setWindowFlags(Qt::Dialog | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
    setFixedSize(633, 390);
    setAutoFillBackground(true);
    QPalette paleta = palette();
    paleta.setColor(QPalette::Window, QColor(204, 218, 255));
    setPalette(paleta);
    QFont fonte(QStringLiteral("Tahoma"));
    fonte.setPixelSize(11);
    setFont(fonte);

    using F = TFrmOutrasOpcoes;
    // The two numbers in each call are the row (1 to 6) and the column (1 to 4) of the grid. The
    // buttons are created in reading order, and the tab order depends on that.
    btnSuprimento = botao(QStringLiteral("Suprimento..."), QStringLiteral("btnSuprimento"),
                          QStringLiteral("Adiciona valor ao caixa para troco ou pagamento de duplicatas"), 1, 1,
                          &F::btnSuprimentoClick);
    BitBtn2 = botao(QStringLiteral("Baixar Crediário..."), QStringLiteral("BitBtn2"),
                    QStringLiteral("Possibilita a baixa em contas a receber"), 1, 2, &F::BitBtn2Click);
    btnConsultarNF = botao(QStringLiteral("Reimprimir Pedido..."), QStringLiteral("btnConsultarNF"),
                           QStringLiteral("Reimprimir Pedido."), 1, 3, &F::btnConsultarNFClick);
    btnConsultarNFS = botao(QStringLiteral("Consultar Pedidos..."), QStringLiteral("btnConsultarNFS"),
                            QStringLiteral("Consultar NF-s"), 1, 4, &F::btnConsultarNFSClick);
    btnSangria = botao(QStringLiteral("Sangria..."), QStringLiteral("btnSangria"),
                       QStringLiteral("Retira um valor do caixa."), 2, 1, &F::btnSangriaClick);
    BitBtn4 = botao(QStringLiteral("Cancelar Pedido..."), QStringLiteral("BitBtn4"),
                    QStringLiteral("Cancelar pedidos emitidos."), 2, 2, &F::BitBtn4Click);
    btnInulizar = botao(QStringLiteral("Consultar Financeiro..."), QStringLiteral("btnInulizar"),
                        QStringLiteral("Consultar o financeiro do cliente..."), 2, 3, &F::btnInulizarClick);
    btnTipoNfc = botao(QStringLiteral("Definir NFC-e off-line"), QStringLiteral("btnTipoNfc"),
                       QStringLiteral("Define o modo da NFC-e, para esta máquina."), 2, 4, &F::btnTipoNfcClick);
    BitBtn1 = botao(QStringLiteral("Fechamento Parcial Caixa"), QStringLiteral("BitBtn1"),
                    QStringLiteral("Fecha o caixa momentaneamente.  O mesmo poderá ser aberto novamente."), 3, 1,
                    &F::BitBtn1Click);
    btnImpressoraNFC = botao(QStringLiteral("Resumo do Cx. pedidos..."), QStringLiteral("btnImpressoraNFC"),
                             QStringLiteral("Imprime um resumo dos totais deste caixa."), 3, 2,
                             &F::btnImpressoraNFCClick);
    btnCartaCorrecao = botao(QStringLiteral("Carta de Correção..."), QStringLiteral("btnCartaCorrecao"),
                             QStringLiteral("Emissão de carta de correção."), 3, 3, &F::btnCartaCorrecaoClick);
    btnEnviarNFCOffLine = botao(QStringLiteral("Reenviar NFC-e off-line..."), QStringLiteral("btnEnviarNFCOffLine"),
                                QStringLiteral("Envia as NFC-e emitidas em off line, para o servidor da Sefaz."), 3, 4,
                                &F::btnEnviarNFCOffLineClick);
    btnRestaurarNota = botao(QStringLiteral("Restaurar NF-e NFC-e"), QStringLiteral("btnRestaurarNota"),
                             QStringLiteral("Salvar os dados de uma nota fiscal a partir do seu XML"), 4, 1,
                             &F::btnRestaurarNotaClick);
    BitBtn5 = botao(QStringLiteral("Administrativo TEF..."), QStringLiteral("BitBtn5"),
                    QStringLiteral("Executa o módulo TEF adiministrativamente..."), 4, 2, &F::BitBtn5Click);
    btnTef = botao(QStringLiteral("Executar Módulo TEF..."), QStringLiteral("btnTef"),
                   QStringLiteral("Abre o módulo TEF para passar um valor no cartão"), 4, 3, &F::btnTefClick);
    btn1 = botao(QStringLiteral("Pular numeração NFC-e"), QStringLiteral("btn1"),
                 QStringLiteral("Selecionar esta opção SOMENTE quando o Web Service da Sefaz informar que a nota está "
                                "em duplicidade."),
                 4, 4, &F::btn1Click);
    btnLeituraX = botao(QStringLiteral("Leitua X"), QStringLiteral("btnLeituraX"),
                        QStringLiteral("Emissão de uma leitura X (disponível somente para ECF)"), 5, 1,
                        &F::btnLeituraXClick);
    btnReducaoZ = botao(QStringLiteral("Redução Z (fechar caixa)"), QStringLiteral("btnReducaoZ"),
                        QStringLiteral("Fechamento do caixa e emissão da Redução Z (disponível somente para ECF)"), 5,
                        2, &F::btnReducaoZClick);
    btnMemoriaFSimples = botao(QStringLiteral("LMF Simplificada"), QStringLiteral("btnMemoriaFSimples"),
                               QStringLiteral("Emissão de memória fiscal Simplificada (disponível somente para ECF)"),
                               5, 3, &F::btnMemoriaFSimplesClick);
    btnMemoriaFC = botao(QStringLiteral("LMF Completa"), QStringLiteral("btnMemoriaFC"),
                         QStringLiteral("Emissão de memória fiscal Completa (disponível somente para ECF)"), 5, 4,
                         &F::btnMemoriaFCClick);
    btnEspelhoMFD = botao(
        QStringLiteral("Espelho MFD"), QStringLiteral("btnEspelhoMFD"),
        QStringLiteral("Gera arquivo eletrônico da Memória de Fita Detalhe (disponível somente para ECF)"), 6, 1,
        &F::btnEspelhoMFDClick);
    btnArquivoMFD = botao(QStringLiteral("Arquivo MFD"), QStringLiteral("btnArquivoMFD"),
                          QStringLiteral("Gera o arquivo MFD, em formato TXT, conforme lay out Ato COTEP/ICMS 17/04. "
                                         "(disponível somente para ECF)"),
                          6, 2, &F::btnArquivoMFDClick);
    btnNotadaGente = botao(QStringLiteral("Cadastro de Cliente..."), QStringLiteral("btnNotadaGente"),
                           QStringLiteral("Cadastro de clientes"), 6, 3, &F::btnNotadaGenteClick);
    // The ampersand makes R the shortcut letter: Alt+R closes the menu.
    BitBtn3 = botao(QStringLiteral("Sai&r"), QStringLiteral("BitBtn3"), QStringLiteral("Fecha este formulário"), 6, 4,
                    &F::BitBtn3Click);
    // Chains each button to the one created before it, so Tab walks the grid row by row. A new
    // button must be created at its reading position to keep this.
    for (int i = 1; i < botoes_.size(); ++i) setTabOrder(botoes_[i - 1], botoes_[i]);
    // Has to be last: it uses the button pointers assigned above.
    FormCreate();
}

// Creates one button, places it in the grid, connects its click to the given member function and
// appends it to botoes_. The menu is the parent, so Qt deletes the button with the window.
QPushButton* TFrmOutrasOpcoes::botao(const QString& legenda, const QString& nome, const QString& dica, int linha,
                                     int coluna, void (TFrmOutrasOpcoes::*handler)()) {
    // Left and top edges in pixels, indexed from 0 while linha and coluna count from 1. Row 3,
    // column 2 gives (162, 135). A number outside 1 to 6 or 1 to 4 would read beyond these arrays,
    // so a seventh row needs a new entry and a taller window.
    static const int esquerda[] = {8, 162, 318, 474};
    static const int topo[] = {9, 72, 135, 198, 261, 324};
    auto* b = new QPushButton(legenda, this);
    b->setObjectName(nome);
    b->setToolTip(dica);
    b->setGeometry(esquerda[coluna - 1], topo[linha - 1], 151, 57);
    QFont fonte(QStringLiteral("MS Sans Serif"));
    fonte.setBold(true);
    b->setFont(fonte);
    QPalette paleta = b->palette();
    paleta.setColor(QPalette::ButtonText, QColor(0, 0, 128));
    b->setPalette(paleta);
    // Inside a QDialog push buttons are auto-default, which would let Enter press one of them;
    // this turns that off.
    b->setAutoDefault(false);
    // A handler's failure is told and the menu goes on.
    connect(b, &QPushButton::clicked, this, [this, handler] {
        // An exception must not leave a slot and travel through Qt's event loop. Handlers may
        // therefore throw, or rethrow after restoring their state, and count on the message being
        // shown here.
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

// Disables fourteen of the twenty-four buttons when the menu is created. A disabled button emits
// no click, so those handlers don't run from the menu until the button is enabled; their code and
// connections are in place all the same.
void TFrmOutrasOpcoes::FormCreate() {
    for (QPushButton* b : {btnTipoNfc, btnEnviarNFCOffLine, BitBtn1, btnCartaCorrecao, btnRestaurarNota, BitBtn5,
                           btnTef, btn1, btnLeituraX, btnReducaoZ, btnMemoriaFSimples, btnMemoriaFC, btnEspelhoMFD,
                           btnArquivoMFD})
        b->setEnabled(false);
}

// Runs the function at once and returns after the screen closes, so the lambdas may capture local
// references. It reports a failure while creating the screen or while it is open, and doesn't pass
// it on: code after the call still runs, which BitBtn4Click relies on to restore the operator.
void TFrmOutrasOpcoes::abrirTela(const std::function<void()>& criarEMostrar) {
    try {
        criarEMostrar();
    } catch (const std::exception& e) {
        caixa(QStringLiteral("Não foi possível abrir a tela. Motivo: ") + mensagemDe(e), QStringLiteral("Aviso"),
              ui::Icone::Aviso);
    }
}

// Lets the operator through on his own right, or else asks for an authorisation. In the first case
// liberador isn't touched, so a caller that starts it at 0 can tell afterwards that no supervisor
// stepped in. False means that the caller must stop.
bool TFrmOutrasOpcoes::liberar(const QString& codigo, const QString& titulo, int& liberador) {
    TPrincipal& p = tela();
    if (possuiPermissao(p.turno.permissoes, codigo, QStringLiteral("V"))) return true;
    // The state is noted before the authorisation screen opens, and ProcessaMsg is switched back
    // on afterwards only if it was on.
    const bool ligado = processaMsgAtivo();
    const bool concedido =
        TfrmVerificarPermissao::liberar(this, codigo, QStringLiteral("V"), titulo, p.nomeUsuarioLogado, liberador);
    if (ligado) ProcessaMsg();
    return concedido;
}

// Rebuilds the status text from its first two fields, dropping whatever followed, and appends the
// suffix. This way the off-line mark is not repeated: "A|B| NFC-e Off-Line" with an empty suffix
// becomes "A | B".
QString TFrmOutrasOpcoes::textoPainelOffLine(const QString& atual, const QString& sufixo) {
    return pegaCampoDelimitado(atual, QStringLiteral("|"), 1) + QStringLiteral(" | ") +
           pegaCampoDelimitado(atual, QStringLiteral("|"), 2) + sufixo;
}

// --- the handlers, in the order of the buttons -------------------------------------------------

void TFrmOutrasOpcoes::btnSuprimentoClick() {
    TPrincipal& p = tela();
    int supervisor = 0;
    if (!liberar(QStringLiteral("834"), QStringLiteral("Adicionar suprimento em dinheiro no caixa."), supervisor)) return;
    // The default doubles as the answer for Cancel: it converts to zero, which the test below
    // refuses.
    QString texto = QStringLiteral("0,00");
    const bool ligado = processaMsgAtivo();
    NaoProcessaMsg();
    ui::pedirTexto(QStringLiteral("Suprimento de caixa"),
                   QStringLiteral("Digite o valor em dinheiro para adicionar ao caixa R$"), texto, this);
    if (ligado) ProcessaMsg();
    // Cancel keeps the default; a text that is not a number counts as 0.
    const Currency valor = Currency::deTexto(texto.trimmed()).value_or(Currency());
    // Zero and negative amounts are refused, so a cancelled prompt also ends with this message and
    // nothing is recorded.
    if (valor <= Currency()) {
        caixa(QStringLiteral("Não foi possível fazer este suprimento."), QStringLiteral("Atenção"), ui::Icone::Aviso);
        return;
    }
    // The entry is recorded under whoever authorised it: the supervisor's code when one was asked,
    // the operator's when supervisor is still 0.
    const QString autorizador = supervisor != 0 ? QString::number(supervisor) : p.turno.codigoOperador;
    p.salvarSupSangAberturaCaixa(CAIXA_SUPRIMENTO, valor, autorizador, QString(), 0);
}

void TFrmOutrasOpcoes::BitBtn2Click() {
    // Without the right the handler returns and shows no message of its own.
    if (!temAcesso(QStringLiteral("26"), QStringLiteral("B"))) return;
    abrirTela([this] { telasRecebimento().abrirReceberParcial(this); });
}

void TFrmOutrasOpcoes::btnConsultarNFClick() {
    TPrincipal& p = tela();
    int supervisor = 0;
    if (!liberar(QStringLiteral("413"), QStringLiteral("Acesso a reimpressão de pedido."), supervisor)) return;
    // The reprint screen works on the same TPrincipal as the current sale, so it isn't opened
    // while a recipient is selected there. This is tested after the permission, so an
    // authorisation may be asked for before the refusal appears.
    if (p.dest) {
        caixa(QStringLiteral("Existe um destinatário selecinado, retonte a tela principal e clique no botão cancelar. "
                             "Depois retorne, e selecione novamente o botão Reimpressão NF"),
              QStringLiteral("Aviso"), ui::Icone::Informacao);
        return;
    }
    abrirTela([this, &p] { abrirReimpressaoPedido(p, this); });
}

void TFrmOutrasOpcoes::btnConsultarNFSClick() {
    abrirTela([this] { mostrarUmaVez<TFrmConsultaNFe>(DModulo->Conexao, this); });
}

void TFrmOutrasOpcoes::btnSangriaClick() {
    abrirTela([this] { mostrarUmaVez<TFormSangria>(this); });
}

void TFrmOutrasOpcoes::BitBtn4Click() {
    // Lends the sale screen's cdOperadorCancelamento to this one cancellation. With operator 7 and
    // an authorisation by supervisor 3, the cancellation screen receives 3 and the field is back
    // at 7 when the handler ends. Each way out, including refusal and failure, must restore it, or
    // later cancellations would be charged to the wrong person.
    TPrincipal& p = tela();
    const int operador = p.turno.codigoOperador.toInt();
    bool permitido = true;
    if (possuiPermissao(p.turno.permissoes, QStringLiteral("616"), QStringLiteral("V"))) {
        p.cdOperadorCancelamento = operador;
    } else {
        // Zero means that nobody has authorised yet; the permission screen receives the field by
        // reference to fill it in.
        p.cdOperadorCancelamento = 0;
        const bool ligado = processaMsgAtivo();
        try {
            permitido = TfrmVerificarPermissao::liberar(this, QStringLiteral("616"), QStringLiteral("V"),
                                                        QStringLiteral("Cancelamento de Nota Fiscal emitida"),
                                                        p.nomeUsuarioLogado, p.cdOperadorCancelamento);
        } catch (...) {
            // The operator is put back before the exception goes on to the click wrapper, which
            // reports it.
            p.cdOperadorCancelamento = operador;
            throw;
        }
        if (ligado) ProcessaMsg();
    }
    if (permitido) {
        // Covers an authorisation that was granted without a code being filled in: the operator
        // answers for it.
        if (p.cdOperadorCancelamento == 0) p.cdOperadorCancelamento = operador;
        abrirTela([this, &p] {
            TAmbienteCancelamento ambiente;
            // Copied while the authoriser's code is still in the field; the restoration below
            // comes only after the screen has closed.
            ambiente.cdOperadorCancelamento = p.cdOperadorCancelamento;
            ambiente.excluirPrevendaAoCancelar = p.perfil.excluirPrevendaAoCancelarPedido;
            mostrarUmaVez<TFrmCancelamentoNF>(DModulo->Conexao, &p.registroDeEventos, ambiente, this);
        });
    }
    // Reached after a refusal, after a cancellation and after a screen that failed to open, since
    // abrirTela doesn't let the exception through.
    p.cdOperadorCancelamento = operador;
}

void TFrmOutrasOpcoes::btnInulizarClick() {
    abrirTela([this] { telasRecebimento().abrirCreditoCliente(this); });
}

void TFrmOutrasOpcoes::btnTipoNfcClick() {
    TPrincipal& p = tela();
    int supervisor = 0;
    // This handler calls the authorisation screen directly, without first testing the operator's
    // own right as liberar does. ProcessaMsg is switched on afterwards whatever its state was
    // before, on failure too.
    NaoProcessaMsg();
    bool concedido = false;
    try {
        concedido = TfrmVerificarPermissao::liberar(this, QStringLiteral("628"), QStringLiteral("V"),
                                                    QStringLiteral("Permtir emitir as NFC-e em contingencia off-line"),
                                                    p.nomeUsuarioLogado, supervisor);
    } catch (...) {
        ProcessaMsg();
        throw;
    }
    ProcessaMsg();
    if (!concedido) return;
    QString sufixo;
    // Switches the global nfceOffLine to the opposite mode. The button's caption names what the
    // next click will do, not the current mode: in off-line mode it reads "Definir NFC-e On-line".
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
    // The mark goes into the panel with index 1, so at least two panels must exist. When going
    // back on-line the suffix is empty, which removes the mark.
    if (p.statStbPrincipal && p.statStbPrincipal->quantidadeDePaineis() > 1)
        p.statStbPrincipal->setTexto(1, textoPainelOffLine(p.statStbPrincipal->texto(1), sufixo));
}

void TFrmOutrasOpcoes::BitBtn1Click() {
    TPrincipal& p = tela();
    // A total above zero means that an order is in progress. The test comes before the permission
    // so that no supervisor is called for a closing that can't happen.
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
    // Yes is the preselected answer; anything else leaves the till open.
    const ui::Resposta r = ui::mostrar({QStringLiteral("Tem certeza que deseja fechar o caixa parcialmente?"),
                                        QStringLiteral("Confirmação"), ui::Icone::Pergunta, ui::Botoes::SimNao,
                                        ui::Resposta::Sim});
    if (ligado) ProcessaMsg();
    if (r != ui::Resposta::Sim) return;
    TTurnoFechamento turno;
    turno.dataServidor = p.turno.dataServidor;
    // toInt gives 0 for a text that isn't a number, so an unset turn, till or operator reaches the
    // closing as 0.
    turno.turno = p.vTurno.toInt();
    turno.caixa = p.numeroDoCaixaECF.toInt();
    turno.operador = p.turno.codigoOperador.toInt();
    TPassosFechamento passos;
    // The closing receives these two steps as functions and runs them itself: the limited silent
    // resend, and the end of the program.
    passos.reenviarNFCe = [] { reenviarNFCe(false); };
    passos.encerrar = [] { TPrincipal::encerrarPrograma(0); };
    // Called without abrirTela, so a failure appears through the click wrapper as "Erro" with its
    // own text, not as a screen that couldn't be opened.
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
        // The screen gets everything it needs in this structure. The connection and
        // autorizadorNFCe go in as pointers, so DModulo and the sale screen must outlive it; being
        // modal, it is gone before this handler returns.
        TContextoCCe c;
        c.conexao = &DModulo->Conexao;
        c.pastaBase = pastaInstalacao();
        c.dataServidor = p.PegaDatabanco().date();
        c.ambienteNFe = p.turno.ambienteNFe;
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

void TFrmOutrasOpcoes::btnEnviarNFCOffLineClick() { reenviarNFCe(true); }

void TFrmOutrasOpcoes::btnRestaurarNotaClick() {
    // The menu closes only when the restoration reports true, which brings the sale screen back to
    // the front; otherwise it stays open for another choice.
    if (restaurarNotaNaTela(tela(), this)) close();
}

void TFrmOutrasOpcoes::BitBtn5Click() {
    TPrincipal& p = tela();
    // tipo_TEF selects between two routes: when it is false the administrative functions run over
    // the two fixed folders, and when true a screen of its own is opened.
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
    // An empty tokenCSC is taken as NFC-e not being enabled on this machine. This is the one exit
    // that leaves the menu open.
    if (p.turno.tokenCSC.isEmpty()) {
        caixa(QStringLiteral("Somente permitido quando NFC-e estiver habilitada nesta máquina"),
              QStringLiteral("Atenção"), ui::Icone::Aviso);
        return;
    }
    int supervisor = 0;
    NaoProcessaMsg();
    bool concedido = false;
    try {
        concedido = TfrmVerificarPermissao::liberar(this, QStringLiteral("628"), QStringLiteral("V"),
                                                    QStringLiteral("Permtir pular a numeração da NFC-e"),
                                                    p.nomeUsuarioLogado, supervisor);
    } catch (...) {
        ProcessaMsg();
        // Once the authorisation has been asked for, the menu closes whatever the outcome:
        // granted, refused or failed. The exception still goes on to the click wrapper, which
        // shows it.
        close();
        throw;
    }
    ProcessaMsg();
    if (concedido) pularNumeroNFCe(DModulo->Conexao, QStringLiteral("1"), true);
    close();
}

void TFrmOutrasOpcoes::somenteCupomFiscal() { caixa(SOMENTE_ECF, QStringLiteral("Aviso"), ui::Icone::Informacao); }

void TFrmOutrasOpcoes::btnLeituraXClick() { somenteCupomFiscal(); }
void TFrmOutrasOpcoes::btnReducaoZClick() { somenteCupomFiscal(); }

void TFrmOutrasOpcoes::btnMemoriaFSimplesClick() {
    // Outside a fiscal printer till (isECF false) the handler ends with the notice and creates no
    // screen. The three handlers after this one begin with the same test.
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
    // The customer record needs the viewing right "V" on code 11; without it the click opens
    // nothing.
    if (!temAcesso(QStringLiteral("11"), QStringLiteral("V"))) return;
    abrirTela([this] { abrirCadastroDeCliente(this); });
}

void TFrmOutrasOpcoes::BitBtn3Click() { close(); }
