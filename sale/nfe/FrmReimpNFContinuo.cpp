/*
 * Finds a customer's order by its number, shows its date, value and customer, and prints it again.
 * When the receipt printing is set up a text copy goes out first; the report follows in either
 * case. edtDestinatario links the two steps: buscarPedido writes the customer's code in front of
 * the name, and reimprimirPedido reads the code back to print that customer's order. Without a
 * previous search the reprint looks the customer up itself. Each reprint, successful or not, ends
 * by resetting the totals on the sale screen.
 */
#include "sale/nfe/FrmReimpNFContinuo.h"

#include "core/DataModulo.h"
#include "core/Funcoes.h"
#include "core/NEGLoja.h"
#include "platform/Excecao.h"
#include "platform/money/TextoDecimal.h"
#include "platform/report/Saida.h"
#include "platform/ui/Mensagem.h"
#include "devices/ImpressaoComprovantes.h"
#include "printing/ReimpressaoPedido.h"
#include "printing/RelPedidos.h"
#include "sale/screen/FrmPrincipal.h"

#include <QAction>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

// principal_ is kept as a reference, so the main screen must outlive this form.
TFormReimpNFContinuo::TFormReimpNFContinuo(TPrincipal& principal, QWidget* pai)
    : QDialog(pai), principal_(principal) {
    setWindowTitle(QStringLiteral("Reimpressão de pedido"));
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);

    edtNumeroNota = new QLineEdit(this);
    edtNumeroNota->setMaxLength(10);
    edtNumeroNota->setToolTip(QStringLiteral("Digite o número do pedido que deseja reimprimir."));
    edtEmissao = new QLineEdit(this);
    edtEmissao->setReadOnly(true);
    edtValor = new QLineEdit(QStringLiteral("0,00"), this);
    edtValor->setReadOnly(true);
    edtDestinatario = new QLineEdit(this);
    edtDestinatario->setReadOnly(true);
    edtDestinatario->setMaxLength(44);

    auto* campos = new QGridLayout;
    campos->addWidget(new QLabel(QStringLiteral("Número do Pedido"), this), 0, 0);
    campos->addWidget(new QLabel(QStringLiteral("Data Emissão"), this), 0, 1);
    campos->addWidget(new QLabel(QStringLiteral("Valor"), this), 0, 2);
    campos->addWidget(edtNumeroNota, 1, 0);
    campos->addWidget(edtEmissao, 1, 1);
    campos->addWidget(edtValor, 1, 2);
    campos->addWidget(new QLabel(QStringLiteral("Destinatário"), this), 2, 0, 1, 3);
    campos->addWidget(edtDestinatario, 3, 0, 1, 3);

    auto botao = [this](const QString& texto, const QString& dica) {
        auto* b = new QPushButton(texto, this);
        b->setToolTip(dica);
        b->setAutoDefault(false);
        return b;
    };
    btnBuscar = botao(QStringLiteral("[F3] Buscar"), QStringLiteral("Localizar pedido"));
    btnReimprimir = botao(QStringLiteral("[F2] Reimprimir"), QStringLiteral("Reimprimir pedido"));
    // Stays off until a search succeeds; buscarPedido and btnCancelarClick switch it off again.
    btnReimprimir->setEnabled(false);
    btnCancelar = botao(QStringLiteral("[F4] Limpar a Tela"), QStringLiteral("Limpar a tela"));
    btnSair = botao(QStringLiteral("[F12] Sai&r"), QStringLiteral("Fecha este formulário"));
    auto* botoes = new QHBoxLayout;
    for (QPushButton* b : {btnBuscar, btnReimprimir, btnCancelar, btnSair}) botoes->addWidget(b);

    // Never shown: it receives the lines of the last text copy.
    Editor = new QPlainTextEdit(this);
    Editor->setVisible(false);

    auto* raiz = new QVBoxLayout(this);
    raiz->addLayout(campos);
    raiz->addLayout(botoes);
    raiz->addWidget(Editor);

    PopupMenu1 = new QMenu(this);
    Bussar1 = PopupMenu1->addAction(QStringLiteral("Bussar"));
    Bussar1->setShortcut(Qt::Key_F3);
    Bussar1->setToolTip(QStringLiteral("Localizar o lançamento."));
    Reimprimir1 = PopupMenu1->addAction(QStringLiteral("Reimprimir"));
    Reimprimir1->setShortcut(Qt::Key_F2);
    Limparatela1 = PopupMenu1->addAction(QStringLiteral("Limpar a tela"));
    Limparatela1->setShortcut(Qt::Key_F4);
    Sair1 = PopupMenu1->addAction(QStringLiteral("Sair"));
    Sair1->setShortcut(Qt::Key_F12);
    // The actions belong to the menu; adding them to the dialog as well is what makes their
    // shortcuts work here and fills the context menu set below.
    addActions({Bussar1, Reimprimir1, Limparatela1, Sair1});
    setContextMenuPolicy(Qt::ActionsContextMenu);

    connect(btnBuscar, &QPushButton::clicked, this, &TFormReimpNFContinuo::btnBuscarClick);
    connect(btnReimprimir, &QPushButton::clicked, this, &TFormReimpNFContinuo::btnReimprimirClick);
    connect(btnCancelar, &QPushButton::clicked, this, &TFormReimpNFContinuo::btnCancelarClick);
    connect(btnSair, &QPushButton::clicked, this, &TFormReimpNFContinuo::btnSairClick);
    // The keys run the actions whatever the buttons' state.
    connect(Bussar1, &QAction::triggered, this, &TFormReimpNFContinuo::btnBuscarClick);
    connect(Reimprimir1, &QAction::triggered, this, &TFormReimpNFContinuo::btnReimprimirClick);
    connect(Limparatela1, &QAction::triggered, this, &TFormReimpNFContinuo::btnCancelarClick);
    connect(Sair1, &QAction::triggered, this, &TFormReimpNFContinuo::btnSairClick);
}

TFormReimpNFContinuo::~TFormReimpNFContinuo() = default;

void TFormReimpNFContinuo::btnBuscarClick() { buscarPedido(edtNumeroNota->text()); }
void TFormReimpNFContinuo::btnReimprimirClick() { reimprimirPedido(); }
void TFormReimpNFContinuo::btnSairClick() { close(); }

void TFormReimpNFContinuo::btnCancelarClick() {
    btnReimprimir->setEnabled(false);
    edtNumeroNota->clear();
    edtEmissao->clear();
    edtDestinatario->clear();
    edtValor->setText(QStringLiteral("0,00"));
}

// The button is switched off before the search, so it cannot stay enabled for the previous order
// if this one fails. When nothing is found, the typed number is left in its field for correction.
void TFormReimpNFContinuo::buscarPedido(const QString& numeroLancamento) {
    btnReimprimir->setEnabled(false);
    const TPedidoAchadoReimpressao p = buscarPedidoReimpressao(DModulo->Conexao, numeroLancamento.trimmed());
    if (!p.encontrado) {
        edtValor->setText(QStringLiteral("0,00"));
        edtEmissao->clear();
        edtDestinatario->clear();
        ui::aviso(QStringLiteral("Pedido não encontrdo."));
        return;
    }
    // The number as the launch holds it ("2" typed is "000002").
    edtNumeroNota->setText(numeroDoPedidoDigitado(numeroLancamento));
    // The value shown is net: an order of 150 with a discount of 10 appears as 140.
    edtValor->setText(decimal::formatarMoeda(p.valor - p.desconto));
    // The code comes first, as in "15|name", because reimprimirPedido reads it from there. The
    // field holds 44 characters, so a long name loses its end but the code stays whole.
    edtDestinatario->setText(QString::number(p.cdPessoa) + QLatin1Char('|') + p.destinatario);
    edtEmissao->setText(p.emissao.toString(QStringLiteral("dd/MM/yyyy")));
    btnReimprimir->setEnabled(true);
}

// Everything that can fail sits inside the try, including the checks made here, which throw so
// that they end in the same message as a failure of the base or the printer.
void TFormReimpNFContinuo::reimprimirPedido() {
    const QString numero = numeroDoPedidoDigitado(edtNumeroNota->text());
    TImpressaoComprovantes& imp = principal_.impressaoComprovantes();
    db::Conexao& conexao = DModulo->Conexao;
    // Taken once from the printing object's clock, so the text copy and the report use the same
    // date even around midnight.
    const QDate hoje = imp.agora().date();
    try {
        if (numero.isEmpty()) throw Excecao(QStringLiteral("Digite o número do pedido."));
        const QString modelo = principal_.modeloImpressora;
        // Without a print command, and with any model other than ELGINI9, the text copy is skipped
        // and only the report is printed.
        if (imp.comandoImpressaoExiste() || modelo == QLatin1String("ELGINI9")) {
            // The copy is of the customer the search found (its order, not
            // another customer's under the same number).
            bool achado = false;
            // An empty field does not convert to a number; 0 is then passed in place of the
            // customer's code.
            const int buscado = pegaCampoDelimitado(edtDestinatario->text(), QStringLiteral("|"), 1).toInt(&achado);
            const TPedidoReimpressao pedido = lerPedidoReimpressao(conexao, numero, achado ? buscado : 0);
            // Tested before any line is built, so an order without items prints neither the copy
            // nor the report.
            if (pedido.itens.isEmpty())
                throw Excecao(QStringLiteral("O pedido ") + numero + QStringLiteral(" não tem itens para reimprimir."));
            TEmpresaReimpressao empresa;
            empresa.nome = principal_.vEmpresa;
            empresa.endereco = principal_.enderecoEmitente;
            empresa.descricaoLonga = principal_.perfil.comprovanteDescricao60Colunas;
            const QStringList linhas = linhasReimpressaoPedido(pedido, empresa, hoje);
            Editor->setPlainText(linhas.join(QLatin1Char('\n')));
            imprimirCopiaReimpressao(imp, linhas, hoje);
        }

        // The customer of the search; before any search, the launch's own.
        bool ok = false;
        // Read again because the block above may have been skipped. If there is no code, the order
        // is looked up by number and its own customer is used.
        int codigo = pegaCampoDelimitado(edtDestinatario->text(), QStringLiteral("|"), 1).toInt(&ok);
        if (!ok) {
            const TPedidoAchadoReimpressao p = buscarPedidoReimpressao(conexao, numero);
            if (!p.encontrado) throw Excecao(QStringLiteral("Pedido não encontrdo."));
            codigo = p.cdPessoa;
        }
        TOpcoesRelReimpressao opcoes;
        opcoes.semDescontoPercentual = principal_.perfil.pedidoA4SemDescontoPercentual;
        opcoes.observacoesDeTroca = principal_.perfil.pedidoA4ObservacoesDeTroca;
        opcoes.ordem = TNEGLoja::getConfiguracaoOrdemImpressaoPreVenda();
        // Half a sheet is offered only when the exchange notes are off; with them on, meiaFolha
        // keeps its initial value and nothing is asked. Yes is the preset answer.
        if (!opcoes.observacoesDeTroca)
            opcoes.meiaFolha = ui::mostrar({QStringLiteral("Imprimir em meia folha?"), QStringLiteral("Confirmação"),
                                            ui::Icone::Pergunta, ui::Botoes::SimNao, ui::Resposta::Sim}) ==
                               ui::Resposta::Sim;
        // The print date and the decimal places are set before prepararRelatorioReimpressao, which
        // receives the report with them already in it. When it returns false there is nothing to
        // print and the report is not generated, but a text copy may already have gone out.
        TfrmRelPedidos relatorio(conexao);
        relatorio.QrMdRel.dataImpressao = imp.agora();
        relatorio.vCasasPreco = principal_.vCasasPreco;
        relatorio.vCasasQtd = principal_.vCasasQtd;
        if (!prepararRelatorioReimpressao(relatorio, conexao, numero, codigo, opcoes, hoje))
            throw Excecao(QStringLiteral("Não há dados para imprimir este pedido."));
        rel::saidaRelatorio().imprimir(relatorio.gerar());
    } catch (const std::exception& e) {
        ui::erro(QStringLiteral("Não foi possível reimprimir o pedido. Motivo: ") + mensagemDe(e));
    }
    // Outside the try, so the totals are reset after a failure as well.
    zerarTotaisNFe();
}

// Works on the main screen's fields and not on this form's. Null pointers are skipped, so a field
// that does not exist does no harm.
void TFormReimpNFContinuo::zerarTotaisNFe() {
    TPrincipal& p = principal_;
    for (QLineEdit* e : {p.EdtBaseCalculoICMS, p.EdtValorIcms, p.EdtSubTotal, p.EdtVlFrete, p.EdtTotal, p.EdtTotalIpi,
                         p.EdtBaseCalcIcmsSub, p.EdtIcmsSub, p.EdtOutrasDesp, p.edtvlSeguro, p.EdtPesoBruto,
                         p.EdtQtdNota, p.EdtPesoLiquido})
        if (e) e->setText(QStringLiteral("0,00"));
    // Species and brand are text, so they are emptied instead of set to "0,00".
    for (QLineEdit* e : {p.EdtEspecieNota, p.EdtMarcaNota})
        if (e) e->clear();
}
