// The NF-e tab's document options (the boxes of pnlOpcao with their click
// handlers and defaults), the CFOP edit and CST box of the item line, the
// change of every item's CFOP, and the exits of the totals and weight edits
// with the complement note and the weight spreading.

#include "sale/screen/FrmPrincipalInterno.h"

#include "core/DataModulo.h"
#include "core/FrmVerificarPermissao.h"
#include "core/Funcoes.h"
#include "core/TeclaEnter.h"
#include "fiscal/item/FuncoesFiscais.h"
#include "platform/Excecao.h"
#include "platform/ui/EntradaDeDigitos.h"
#include "platform/ui/Mensagem.h"
#include "sale/items/ConsultaProduto.h"
#include "fiscal/EventosCamposNFe.h"
#include "sale/nfe/FrmDestinatario.h"
#include "fiscal/item/ImpostosItem.h"
#include "fiscal/OpcoesNFe.h"
#include "fiscal/TotaisEditaveisNFe.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>

using principal_interno::habilitarCampo;

namespace {

// Gives the NF-e option boxes and fields their first state, reacts to their changes and keeps
// items, taxes and totals in step with them. The set-up fills in the states before it connects the
// handlers; from then on a change of state made by the operator, by the default steps or by
// another handler runs the same code. Changes that affect taxes recalculate the items first and
// the totals after them. Leaving a totals field writes its value to totaisNF or, on a
// complementary note, recalculates the complement. The handlers share the item list, totaisNF and
// the recipient, and messages are shown between NaoProcessaMsg and ProcessaMsg.
const QChar ESC(27);
constexpr int NATUREZA_DEVOLUCAO_CLIENTE = 1;
constexpr int NATUREZA_COMPLEMENTAR_NFE = 8;
constexpr int NATUREZA_ENTRADA = 9;
constexpr int ALTURA_OPCOES_RECOLHIDAS = 45;
constexpr int ALTURA_OPCOES_ABERTAS = 198;

// The label placed beside an edit (its buddy).
QLabel* rotuloDe(QWidget* campo) {
    if (!campo || !campo->parentWidget()) return nullptr;
    // Only labels directly under the same parent are looked at. Without a buddy label the result
    // is null, which both callers check for.
    for (QLabel* l : campo->parentWidget()->findChildren<QLabel*>(Qt::FindDirectChildrenOnly))
        if (l->buddy() == campo) return l;
    return nullptr;
}

void mostrarErro(const std::exception& e) { ui::erro(mensagemDe(e), QGuiApplication::applicationDisplayName()); }

} // namespace

// --- set-up ----------------------------------------------------------------------------------

void TPrincipal::montarEventosOpcoesNFe() {
    // Runs once per screen: a second pass would connect every handler again, and each toggle would
    // then run its handler twice.
    if (eventosOpcoesNFe_) return;
    auto* eventos = new TEventosCamposNFe(this);
    eventosOpcoesNFe_ = eventos;

    // The boxes as the form defines them: caption, hint and first state.
    struct Caixa {
        QCheckBox* caixa;
        const char* legenda;
        const char* dica;
        bool habilitada;
        bool marcada;
    };
    const Caixa caixas[] = {
        {CkbEspecificacao, "Especificação",
         "Imprime a especificação do produto, e limita a nota fiscal a somente um ítem.", false, false},
        {chkMaterial, "Data Uso do Material",
         "Habilita a data de uso do material. (usado somente em materiais hospitalares)", false, false},
        {CkbFatura, "Imprimir Fatura", "Imprime os campos da(s) fatura(s) no DANF", false, true},
        {CkbDtSaida, "Data e Hr da Saída", "Imprime a data e a hora da saída na NF-e", false, true},
        {CkbDuplicata, "Gerar Financeiro", "Gerar o financeiro deste lançamento", false, true},
        {chkComprasNet, "ComprasNet",
         "Se habilitado calcula o valor do imposto a ser pago e dá o desconto no valor total da nota. Conforme "
         "decreto expedido pelo governo de Sergipe.",
         false, false},
        {CkbEditar, "Editar", "", false, false},
        {CkbGNRE, "Gerar a GNRE", "", false, false},
        {ckIsencaoICMS, "Isentar de ICMS",
         "Quando o CST_ICMS for diferente de 60, ele assume 40 ou  400, isentando assim o produto do ICMS.", false,
         false},
        {chkImportacao, "Importação", "", true, false},
        {ckbHabilitarCampoIPI, "Habilitar IPI", "Habilita o campo de IPI dos produtos.", false, false},
        {ckbAgregarIpiIcms, "Agregar IPI ao ICMS", "Quando habilitado agrega IPI ao ICMS", false, false},
        {chkLoteValidade, "Lote e Validade", "Habilita a seleção de lote e validade para o produto", true, false},
        {chkReferenciarProduto, "Referenciar Produto",
         "Referenciar o código do produto do destinatário com o código do produto do cadastro", false, false},
        {chkBaixaEstoque, "Alterar Estoque", "Quando desmarcado o sistema não vai alterar a quantidade em estoque.",
         true, true},
        {chkCalcularST, "Calcular ICMS Subst.", "Calcular ICMS Substituto na devolução para fornecedor.", false,
         false},
        {chkAgregarFreteAoIPI, "Agregar Frete ao IPI",
         "Quando habilitado agrega o valor do frete do item a base de calculo do IPI", false, false},
        {chkIssRetido, "Retenção ISS", "Indica na emissão de NFS-e, que o ISS é retido", true, false},
        {chkAgregarSeguroBcICMS, "Bc ICMS só itens",
         "NÃO agregar na base de cálculo do ICMS o valor do Seguro e Outras Despesas.", true, false},
    };
    // Must stay ahead of the connections below. Ticking a box such as CkbDuplicata here would
    // otherwise already run its handler during set-up.
    for (const Caixa& c : caixas) {
        c.caixa->setText(QString::fromUtf8(c.legenda));
        c.caixa->setToolTip(QString::fromUtf8(c.dica));
        c.caixa->setEnabled(c.habilitada);
        c.caixa->setChecked(c.marcada);
    }
    // Hidden at first; a visibility step in defaltCheckBox can show them again.
    chkMaterial->hide();
    CkbGNRE->hide();
    // The casts give the list a single element type, since the widgets have different classes.
    // Each one is hidden together with its label, if it has one.
    for (QWidget* w : {static_cast<QWidget*>(EdtANVISA), static_cast<QWidget*>(EdtCodigoNoDestinatario),
                       static_cast<QWidget*>(EdtComissao), static_cast<QWidget*>(BtBTnCarro)}) {
        w->hide();
        if (QLabel* rotulo = rotuloDe(w)) rotulo->hide();
    }
    EdtANVISA->setMaxLength(30);
    EdtCodigoNoDestinatario->setMaxLength(10);
    EdtCodigoNoDestinatario->setToolTip(
        QStringLiteral("Imprimir o DANF com este código no lugar do código do produto gerado no sistema"));
    EdtComissao->setMaxLength(5);
    EdtCFOP->setMaxLength(4);
    EdtCFOP->setToolTip(
        QStringLiteral("Digite um CFOP válido para este nota fiscal ou pressione a tecla ESC para sair."));
    cbxCST->setEditable(true);
    // A combo box has a line edit only while it is editable, so setEditable has to come first. The
    // limit of 4 is the upper bound announced by cbxCSTExit, which itself checks only the minimum
    // of 3.
    if (QLineEdit* texto = cbxCST->lineEdit()) texto->setMaxLength(4);
    cbxCST->setToolTip(QStringLiteral("CST ou CSOSN do ICMS"));
    habilitarCampo(cbxCST, false);
    // A disabled panel disables everything inside it, so boxes whose own flag is on, such as
    // chkBaixaEstoque, cannot be clicked until the panel is enabled.
    pnlOpcao->setEnabled(false);
    pnlOpcao->setToolTip(
        QStringLiteral("Para habilitar este componente, será necessário selecionar um destinatário."));
    btnExpandir->setToolTip(QStringLiteral("Expandir opções de nota fiscal"));
    pnlOpcao->setFixedHeight(ALTURA_OPCOES_ABERTAS);

    // A box set by the operator or by code runs its handler when its state
    // changes; a failure is shown and the screen goes on.
    auto clique = [this](QCheckBox* caixa, void (TPrincipal::*handler)()) {
        // The signal is toggled and not clicked, so setChecked from code counts too, but only when
        // it really changes the state. Exceptions are caught here because Qt does not support
        // letting them leave a slot. The handler pointer is captured by value, as the connection
        // outlives this call.
        connect(caixa, &QCheckBox::toggled, this, [this, handler] {
            try {
                (this->*handler)();
            } catch (const std::exception& e) {
                mostrarErro(e);
            }
        });
    };
    clique(CkbDuplicata, &TPrincipal::CkbDuplicataClick);
    clique(CkbEditar, &TPrincipal::CkbEditarClick);
    clique(CkbGNRE, &TPrincipal::CkbGNREClick);
    clique(chkIssRetido, &TPrincipal::chkIssRetidoClick);
    clique(ckbHabilitarCampoIPI, &TPrincipal::ckbHabilitarCampoIPIClick);
    clique(chkComprasNet, &TPrincipal::chkComprasNetClick);
    clique(ckbAgregarIpiIcms, &TPrincipal::ckbAgregarIpiIcmsClick);
    // Shares the handler of ckbAgregarIpiIcms: it looks at neither box and just recalculates, so
    // it serves both.
    clique(chkAgregarFreteAoIPI, &TPrincipal::ckbAgregarIpiIcmsClick);
    clique(CkbDtSaida, &TPrincipal::CkbDtSaidaClick);
    clique(CkbEspecificacao, &TPrincipal::CkbEspecificacaoClick);
    clique(CkbFatura, &TPrincipal::CkbFaturaClick);
    clique(ckIsencaoICMS, &TPrincipal::ckIsencaoICMSClick);
    clique(chkLoteValidade, &TPrincipal::chkLoteValidadeClick);
    clique(chkMaterial, &TPrincipal::chkMaterialClick);
    connect(btnExpandir, &QPushButton::clicked, this, [this] { btnExpandirClick(); });

    // The CFOP edit and the CST box.
    eventos->ligar(EdtCFOP, {[this] { EdtCFOPEnter(); }, [this] { EdtCFOPExit(); },
                             [this](QChar& k) { EdtCFOPKeyPress(k); }});
    // The three entries are enter, exit and key press; an empty one leaves that event without a
    // handler.
    eventos->ligar(cbxCST, {[this] { cbxCSTEnter(); }, [this] { cbxCSTExit(); }, {}});

    // Amounts, rates, weights and volumes: the decimal filter; the amounts,
    // rates and weights are normalised when left.
    auto decimal = [](QChar& k) { filtrarTeclaDecimal(k); };
    // All of these share one exit, which tells the fields apart by pointer. For the rates and for
    // fields such as EdtvlPIS or EdtSubTotal none of its branches applies, so leaving them only
    // formats the text.
    for (QLineEdit* e :
         {EdtBaseCalculoICMS, EdtValorIcms, EdtBaseCalcIcmsSub, EdtIcmsSub, EdtTotalIpi, EdtTotal, EdtOutrasDesp,
          edtvlSeguro, EdtVlFrete, EdtPesoBruto, EdtPesoLiquido, EdtvlPIS, EdtvlCOFINS, edtVlII, EdtBaseCalculoISSQN,
          EdtValorISSQN, EdtSubTotal, EdtAliqIR, edtAliqCSLL, edtAliqINSS, EdtComissao, EdtIpi, EdtIcmsDevolucao,
          edtReducaoICMS, edtImpostoImp})
        eventos->ligar(e, {{}, [this, e] { sairCampoTotalNFe(e); }, decimal});
    // Filtered while typing but not formatted on leaving, so a note number does not get decimal
    // places.
    for (QLineEdit* e : {EdtQtdNota, EdtNumeroNota}) eventos->ligar(e, {{}, {}, decimal});
    EdtNumeroNota->setMaxLength(6);
    for (QLineEdit* e : {EdtANVISA, EdtCodigoNoDestinatario})
        eventos->ligar(e, {{}, {}, [](QChar& k) { filtrarTeclaNumero(k); }});
    for (QLineEdit* e : {EdtValorIR, edtValorCSLL, EdtValorINSS}) {
        e->setReadOnly(true);
        e->setEnabled(false);
    }
}

// --- defaults --------------------------------------------------------------------------------

void TPrincipal::defaltCheckBox() {
    // The rules for the defaults are in passosOpcoesPadraoNFe; this method hands it a snapshot of
    // the settings and applies the steps it returns, in their order. A step that changes a tick
    // runs that box's handler at once, in the middle of the loop. For example, unticking
    // ckbHabilitarCampoIPI also unticks and disables the two boxes that depend on it, and a later
    // step can still change them. Unticking CkbDuplicata can even ask for a permission, under the
    // conditions in CkbDuplicataClick.
    TEntradaOpcoesNFe entrada;
    entrada.perfil = perfil.opcoesNFe;
    entrada.comissaoPorItem = perfil.comissaoPorItem;
    entrada.tipoAtividade = tipoAtividade;
    entrada.abaNFeAtiva = pgcNFC->currentWidget() == tsNFE;
    entrada.liberarPrecoVenda = liberarPrecoVenda;
    entrada.usarLoteValidade = usarLoteValidade;
    entrada.clienteConserssionaria = clienteConserssionaria;

    // Translates a step's control into the widget on this screen. The result may be null, for a
    // label that is not there or for the menu entry, and the loop then skips the step.
    auto controle = [this](ControleNFe c) -> QWidget* {
        switch (c) {
        case ControleNFe::EdtPreco: return EdtPreco;
        case ControleNFe::LblAnvisa: return rotuloDe(EdtANVISA);
        case ControleNFe::EdtANVISA: return EdtANVISA;
        case ControleNFe::lblCodigoNoDestinatario: return rotuloDe(EdtCodigoNoDestinatario);
        case ControleNFe::EdtCodigoNoDestinatario: return EdtCodigoNoDestinatario;
        case ControleNFe::chkLoteValidade: return chkLoteValidade;
        case ControleNFe::EdtComissao: return EdtComissao;
        case ControleNFe::lblComissaoPorItem: return rotuloDe(EdtComissao);
        case ControleNFe::ckIsencaoICMS: return ckIsencaoICMS;
        case ControleNFe::CkbEspecificacao: return CkbEspecificacao;
        case ControleNFe::chkComprasNet: return chkComprasNet;
        case ControleNFe::chkMaterial: return chkMaterial;
        case ControleNFe::CkbDtSaida: return CkbDtSaida;
        case ControleNFe::chkImportacao: return chkImportacao;
        case ControleNFe::CkbDuplicata: return CkbDuplicata;
        case ControleNFe::Concatenartextoservio1: return nullptr;
        case ControleNFe::CkbFatura: return CkbFatura;
        case ControleNFe::CkbEditar: return CkbEditar;
        case ControleNFe::ckbHabilitarCampoIPI: return ckbHabilitarCampoIPI;
        case ControleNFe::BtBTnCarro: return BtBTnCarro;
        case ControleNFe::chkAgregarSeguroBcICMS: return chkAgregarSeguroBcICMS;
        case ControleNFe::chkIssRetido: return chkIssRetido;
        case ControleNFe::chkCalcularST: return chkCalcularST;
        case ControleNFe::chkBaixaEstoque: return chkBaixaEstoque;
        case ControleNFe::ckbAgregarIpiIcms: return ckbAgregarIpiIcms;
        case ControleNFe::chkAgregarFreteAoIPI: return chkAgregarFreteAoIPI;
        case ControleNFe::CkbGNRE: return CkbGNRE;
        }
        return nullptr;
    };
    for (const TPassoOpcaoNFe& passo : passosOpcoesPadraoNFe(entrada)) {
        // Treated before the lookup because the lookup has no widget for it. Whatever property the
        // step names, its value decides whether the entry is enabled.
        if (passo.controle == ControleNFe::Concatenartextoservio1) {
            Concatenartextoservio1->setEnabled(passo.valor);
            continue;
        }
        QWidget* w = controle(passo.controle);
        if (!w) continue;
        switch (passo.propriedade) {
        case PropriedadeNFe::Habilitado:
            if (qobject_cast<QLineEdit*>(w))
                habilitarCampo(w, passo.valor);
            else
                w->setEnabled(passo.valor);
            break;
        case PropriedadeNFe::Marcado:
            // A tick step aimed at something other than a check box has no effect.
            if (auto* caixa = qobject_cast<QCheckBox*>(w)) caixa->setChecked(passo.valor);
            break;
        case PropriedadeNFe::Visivel: w->setVisible(passo.valor); break;
        }
    }
    // 14.
    pnlOpcao->setFixedHeight(ALTURA_OPCOES_RECOLHIDAS);
    btnExpandir->setText(QStringLiteral("▼"));
    btnExpandir->setToolTip(QStringLiteral("Expandir opções de nota fiscal"));
}

void TPrincipal::btnExpandirClick() {
    // The panel's height is the only record of whether it is open. At 198 a click folds it to 45,
    // and at 45 a click opens it to 198; any other height counts as open. A new folded height must
    // therefore go through the constant.
    if (pnlOpcao->height() != ALTURA_OPCOES_RECOLHIDAS) {
        pnlOpcao->setFixedHeight(ALTURA_OPCOES_RECOLHIDAS);
        btnExpandir->setText(QStringLiteral("▼"));
        btnExpandir->setToolTip(QStringLiteral("Expandir opções de nota fiscal"));
    } else {
        pnlOpcao->setFixedHeight(ALTURA_OPCOES_ABERTAS);
        btnExpandir->setText(QStringLiteral("▲"));
        btnExpandir->setToolTip(QStringLiteral("Ocultar opções de nota fiscal"));
    }
}

// --- questions of other screens --------------------------------------------------------------

bool TPrincipal::isNotaDeVenda() {
    // An NFC-e is a sale whatever the other options say. Any other note needs a recipient, a type
    // of 2, 4 or 6 and natureza 0: type 4 with natureza 0 gives true, type 4 with natureza 1 gives
    // false.
    if (isNFC) return true;
    if (!dest) return false;
    // The recipient form's current values win while the form exists; otherwise the options kept
    // for the document are used.
    const int tipo = FrmDestinatario ? FrmDestinatario->tipoLancamento() : opcoesDocumento_.tipoLancamento;
    const int natureza = FrmDestinatario ? FrmDestinatario->natureza() : opcoesDocumento_.natureza;
    return (tipo == 2 || tipo == 4 || tipo == 6) && natureza == 0;
}

bool TPrincipal::aNotaIsServico() {
    // Unlike isNotaDeVenda there is no fall-back to the stored options, so without the recipient
    // form the answer is false. Type 6 is in both lists: such a note can be a sale and a service
    // at once.
    if (isNFC || !FrmDestinatario) return false;
    const int tipo = FrmDestinatario->tipoLancamento();
    return tipo == 3 || tipo == 5 || tipo == 6;
}

// --- the boxes' handlers ---------------------------------------------------------------------

void TPrincipal::CkbDuplicataClick() {
    // The handler also runs when code changes the box, so these three checks come first. When one
    // of them applies nothing below happens, and CkbFatura keeps its state.
    if (pgcNFC->currentWidget() != tsNFE) return;
    if (perfil.opcoesNFe.notaSemFinanceiroPrecoLivre) return;
    if (FrmDestinatario && FrmDestinatario->isVisible()) return;
    // Only unticking needs a permission, and not on a note that was restored or imported from XML,
    // where the state comes with the note.
    if (!CkbDuplicata->isChecked() && !notaRestaurada && !notaImportadaDoXml) {
        NaoProcessaMsg();
        bool liberado = false;
        // liberado starts as false, so an error during the check counts as a refusal: the message
        // is shown and the box is ticked again below.
        try {
            int supervisor = 0;
            liberado = TfrmVerificarPermissao::liberar(this, QStringLiteral("627"), QStringLiteral("V"),
                                                       QStringLiteral("Permitir venda sem gerar financeiro"),
                                                       nomeUsuarioLogado, supervisor);
        } catch (const std::exception& e) {
            mostrarErro(e);
        }
        colocarFocoNoCodigoNFE(true);
        ProcessaMsg();
        // Ticking it again runs this handler once more, which opens the
        // invoice box.
        if (!liberado) CkbDuplicata->setChecked(true);
    }
    CkbFatura->setEnabled(CkbDuplicata->isChecked());
    // A disabled box keeps its tick, so CkbFatura has to be cleared as well as disabled when no
    // financial entry is generated.
    if (!CkbDuplicata->isChecked()) CkbFatura->setChecked(false);
}

void TPrincipal::CkbEditarClick() {
    liberarEdicaoTotaisNFE();
    colocarFocoNoCodigoNFE(true);
}

void TPrincipal::CkbGNREClick() {
    const bool sim = CkbGNRE->isChecked();
    pnlCamposImposto->setEnabled(sim);
    habilitarCampo(cbxCST, sim);
    colocarFocoNoCodigoNFE(true);
}

void TPrincipal::chkIssRetidoClick() {
    // The withholding is read by the payment screen; the item's tax fields
    // stay as they are.
    colocarFocoNoCodigoNFE(true);
}

void TPrincipal::ckbHabilitarCampoIPIClick() {
    const bool sim = ckbHabilitarCampoIPI->isChecked();
    if (!sim) {
        // Both boxes are cleared before they are disabled, because a disabled box would keep its
        // tick. Each one that was ticked runs ckbAgregarIpiIcmsClick and so recalculates the note;
        // if neither was ticked, nothing is recalculated here.
        ckbAgregarIpiIcms->setChecked(false);
        chkAgregarFreteAoIPI->setChecked(false);
    }
    ckbAgregarIpiIcms->setEnabled(sim);
    chkAgregarFreteAoIPI->setEnabled(sim);
    // The panel is enabled in both directions; it is EdtIpi alone that follows the box.
    pnlCamposImposto->setEnabled(true);
    habilitarCampo(EdtIpi, sim);
    colocarFocoNoCodigoNFE(true);
}

void TPrincipal::chkComprasNetClick() {
    recalcularItensETotaisNFe();
    colocarFocoNoCodigoNFE(true);
}

void TPrincipal::ckbAgregarIpiIcmsClick() {
    recalcularItensETotaisNFe();
    colocarFocoNoCodigoNFE(true);
}

// This handler and the next ones only put the operator back in the code field. The ticks are read
// where they are needed, as existeLoteParaEsteProduto does with chkLoteValidade.
void TPrincipal::CkbDtSaidaClick() { colocarFocoNoCodigoNFE(true); }
void TPrincipal::CkbEspecificacaoClick() { colocarFocoNoCodigoNFE(true); }
void TPrincipal::CkbFaturaClick() { colocarFocoNoCodigoNFE(true); }
void TPrincipal::ckIsencaoICMSClick() { colocarFocoNoCodigoNFE(true); }
void TPrincipal::chkLoteValidadeClick() { colocarFocoNoCodigoNFE(true); }
void TPrincipal::chkMaterialClick() {}

void TPrincipal::recalcularItensETotaisNFe() {
    // With no items there is nothing to recalculate, so the boxes can be changed on an empty note
    // without touching its totals.
    if (listaDeItensEstaVazia()) return;
    TImpostosItem impostos(contextoItem());
    // Every item's taxes are redone before the totals, which would otherwise be worked out from
    // the old ones.
    for (TItemNF* item : *listaDeItensNF) impostos.recalcularTodosTributos(*item);
    // The discount has two sources: an NFC-e takes it from totaisNF, or 0 while there is none, and
    // an NF-e takes it from the text of EdtDesconto.
    calcularTotaisNF(isNFC ? (totaisNF ? totaisNF->_pDesconto : 0) : numeroDoCampo(EdtDesconto->text()));
}

// --- the menu entries ------------------------------------------------------------------------

void TPrincipal::HabilitarfunocomprasNet1Click() {
    if (listaDeItensEstaVazia()) {
        // If this changes the box, chkComprasNetClick runs, but its recalculation returns at once
        // because the list is empty.
        chkComprasNet->setChecked(true);
        return;
    }
    NaoProcessaMsg();
    ui::aviso(QStringLiteral("Este método somente é permitido antes de adicionar o primeiro item da NF-e."),
              QStringLiteral("Método não disponível"));
    ProcessaMsg();
}

void TPrincipal::Concatenartextoservio1Click() {
    QString texto;
    NaoProcessaMsg();
    if (!ui::pedirTexto(QStringLiteral("Informação"),
                        QStringLiteral("Digite um texto para concatenar com a descrição do serviço"), texto, this))
        texto.clear();
    // Cancelling leaves the text empty, so it also removes a text entered earlier.
    ProcessaMsg();
    concatenaQuorvel = texto;
}

void TPrincipal::AlterartodososCFOPdositensdaNFCe2Click() { alterarCfopDosItens(); }

// --- CFOP and CST of the item line -----------------------------------------------------------

void TPrincipal::EdtCFOPEnter() {
    // Only an empty field gets a suggestion, so a CFOP already typed is never overwritten. It also
    // takes a recipient, a customer return and a product already looked up.
    if (!dest || !EdtCFOP->text().isEmpty()) return;
    const int natureza = FrmDestinatario ? FrmDestinatario->natureza() : opcoesDocumento_.natureza;
    if (natureza != NATUREZA_DEVOLUCAO_CLIENTE) return;
    const TLinhaProduto* produto = ADOSPQryProduto().produto();
    if (!produto) return;
    // The second argument is true when the recipient is in the same state as vEstado, the case of
    // an operation within the state. The text is then selected, so typing replaces the suggestion.
    EdtCFOP->setText(cfopDevolucaoClientePadrao(produto->cstICMS, dest->_UF == vEstado));
    EdtCFOP->selectAll();
}

void TPrincipal::EdtCFOPExit() {
    // With a recipient nothing is checked on leaving; the CFOP is validated when the line is
    // added. Without one the field is emptied after the message, even if the CFOP was complete.
    if (dest) return;
    NaoProcessaMsg();
    ui::aviso(QStringLiteral("É necessário existir um destinatario para validar o campo CFOP!"),
              QStringLiteral("Atenção"));
    ProcessaMsg();
    EdtCFOP->clear();
}

void TPrincipal::EdtCFOPKeyPress(QChar& Key) {
    if (Key == ESC) {
        // Clearing Key swallows the ESC, and the return keeps it away from the digit filter.
        Key = QChar();
        EdtCFOP->clear();
        colocarFocoNoCodigoNFE(true);
        return;
    }
    filtrarTeclaNumero(Key);
}

void TPrincipal::cbxCSTEnter() {}

void TPrincipal::cbxCSTExit() {
    // Checked only while the line has a product code, so an empty line can be left freely. "00" is
    // refused, while "000" and "0102" pass.
    if (!EdtCodigo->text().isEmpty() && cbxCST->currentText().size() < 3) {
        NaoProcessaMsg();
        ui::mostrar({QStringLiteral("Digite o código da situação tributária.Mínimo de 3 e máximo de 4 dígitos."),
                     QGuiApplication::applicationDisplayName(), ui::Icone::Nenhum, ui::Botoes::Ok, ui::Resposta::Ok});
        ProcessaMsg();
        cbxCST->setFocus();
    }
    // Reset on every exit, also when the CST was refused and the focus goes back to the box.
    mvaSTTemp = 0;
}

// --- every item's CFOP -----------------------------------------------------------------------

void TPrincipal::alterarCfopDosItens() {
    // Enter as Tab is off from here on, so each way out has to turn it on again: parar does so for
    // the refusals, and the failed validation and the normal path call ProcessaMsg themselves.
    NaoProcessaMsg();
    auto parar = [](const QString& texto) {
        ui::mostrar({texto, QStringLiteral("Aviso"), ui::Icone::Informacao, ui::Botoes::Ok, ui::Resposta::Ok});
        ProcessaMsg();
    };
    // 1. - 2.
    if (pgcNFC->currentWidget() == tsNFE && FrmDestinatario && aNotaIsServico())
        return parar(QStringLiteral("Esta opção não está disponível para NFS-e."));
    if (listaDeItensEstaVazia()) return parar(QStringLiteral("Não existem itens selecionados nesta nota."));
    // 3. Cancel gives an empty text, which the checks refuse.
    QString cfop;
    if (!ui::pedirDigitos(QStringLiteral("Alterar todos os CFOP dos produtos dessa nota fiscal"),
                          QStringLiteral("Digite o CFOP:"), cfop, 4, this))
        cfop.clear();
    // 4.
    if (pgcNFC->currentWidget() == tsNFC && !cfopPermitidoNaNFCe(cfop))
        return parar(QStringLiteral("Este CFOP não é permitido para NFC-e."));
    // 5. validarCFOP tells the operator and turns Enter as Tab back on.
    const int natureza = FrmDestinatario ? FrmDestinatario->natureza() : -1;
    GanchosValidacaoCFOP ganchos;
    ganchos.desligarEnterComoTab = [] { NaoProcessaMsg(); };
    ganchos.ligarEnterComoTab = [] { ProcessaMsg(); };
    QString mensagem;
    if (!validarCFOP(cfop, natureza == NATUREZA_DEVOLUCAO_CLIENTE || natureza == NATUREZA_ENTRADA,
                     dest ? dest->_UF : QString(), mensagem, DModulo->Conexao, false, ganchos)) {
        ProcessaMsg();
        return;
    }
    // 6. The taxes that depend on the CFOP follow it; typed totals
    // ("Editar") stay as typed.
    gravarCfopNosItens(cfop);
    ProcessaMsg();
    // An NFC-e is recalculated in any case; an NF-e only while "Editar" is not ticked.
    if (isNFC || !CkbEditar->isChecked()) recalcularItensETotaisNFe();
    // Comes last so that the sale's mirror is written after both the new CFOP and the recalculated
    // taxes are in place.
    gravarEspelhoVenda();
}

void TPrincipal::gravarCfopNosItens(const QString& cfop) {
    if (!listaDeItensNF) return;
    for (TItemNF* item : *listaDeItensNF) {
        item->_CFOP = cfop;
        // The grid is updated along with the item, using the item's own number, so the screen and
        // the list show the same CFOP.
        atualizarCfopNaGrid(cfop, item->_numeroItem);
    }
}

// --- totals, rates and weights ---------------------------------------------------------------

void TPrincipal::sairCampoTotalNFe(QLineEdit* campo) {
    const bool peso = campo == EdtPesoBruto || campo == EdtPesoLiquido;
    // Weights get three decimal places and the other fields two. The value stored further down is
    // read from this formatted text, so what is stored is what the field shows.
    campo->setText(formatarCampoNumerico(campo, peso ? 3 : 2, true));

    const bool complementar = FrmDestinatario && FrmDestinatario->natureza() == NATUREZA_COMPLEMENTAR_NFE;
    const bool impostoComplementado =
        campo == EdtValorIcms || campo == EdtBaseCalcIcmsSub || campo == EdtIcmsSub || campo == EdtTotalIpi;
    const bool despesa = campo == EdtOutrasDesp || campo == edtvlSeguro;
    // On a complementary note these fields go to the complement calculation and the method ends
    // there. The two expense fields do so only when there is a recipient; without one they
    // continue on the ordinary path.
    if (complementar && (impostoComplementado || (despesa && dest))) {
        calcularNotaComplementarImposto();
        return;
    }

    const Currency valor = moedaDoCampo(campo->text());
    if (totaisNF) {
        TImpostosNF& t = *totaisNF;
        // Points to the total that belongs to the field. The five bases and taxes share the same
        // ending, which stores the value and recalculates the tax total; the note total and the
        // weights are handled separately below.
        Currency* alvo = nullptr;
        if (campo == EdtBaseCalculoICMS) alvo = &t._vBcIcmsProdutos;
        else if (campo == EdtValorIcms) alvo = &t._vIcmsProdutos;
        else if (campo == EdtBaseCalcIcmsSub) alvo = &t._vBcIcmsSTProdutos;
        else if (campo == EdtIcmsSub) alvo = &t._vIcmsSTProdutos;
        else if (campo == EdtTotalIpi) alvo = &t._vIpiProdutos;
        if (alvo) {
            *alvo = valor;
            calcularTotalTributos();
        } else if (campo == EdtTotal) {
            t._vTotalNF = valor;
        } else if (campo == EdtPesoBruto || campo == EdtPesoLiquido) {
            (campo == EdtPesoBruto ? t._vPesoBruto : t._vPesoLiquido) = valor;
            // A typed weight applies to the whole note, so it is also divided among the items.
            distribuirPesoNosItens(campo == EdtPesoBruto, valor);
        }
    }
    const double desconto = numeroDoCampo(EdtDesconto->text());
    if (despesa && !CkbEditar->isChecked() && !listaDeItensEstaVazia()) {
        calcularTotaisNF(desconto);
        // Once an expense has gone through the totals, the choice of whether it counts in the ICMS
        // base is locked. Leaving the field is enough for that, even with a value of zero.
        chkAgregarSeguroBcICMS->setEnabled(false);
    }
    // While "Editar" is ticked the totals belong to the operator, so neither freight nor expenses
    // recalculate them.
    if (campo == EdtVlFrete && !CkbEditar->isChecked()) calcularTotaisNF(desconto);
}

void TPrincipal::calcularNotaComplementarImposto() {
    if (listaDeItensEstaVazia() || notaComplementarDeValor) return;
    // The complement is worked out on item number 1 only; any further items are not passed to the
    // calculation.
    TItemNF* item = TItemNF::retonrarItemNF(1, listaDeItensNF.get());
    if (!item) return;
    // The amounts are read from the fields and not from totaisNF, because sairCampoTotalNFe
    // returns before storing the value just typed.
    TCamposComplemento c;
    c.valorIcms = moedaDoCampo(EdtValorIcms->text());
    c.icmsSub = moedaDoCampo(EdtIcmsSub->text());
    c.baseIcmsSub = moedaDoCampo(EdtBaseCalcIcmsSub->text());
    c.totalIpi = moedaDoCampo(EdtTotalIpi->text());
    c.outrasDesp = moedaDoCampo(EdtOutrasDesp->text());
    c.seguro = moedaDoCampo(edtvlSeguro->text());
    c.frete = moedaDoCampo(EdtVlFrete->text());
    // The calculation receives the totals by dereferencing the pointer, so the object has to exist
    // before the call.
    if (!totaisNF) totaisNF = TImpostosNF::Novo();
    // Spaces and case do not matter: " s " counts as "S".
    const bool simples = vTipoEmpresa.trimmed().compare(QLatin1String("S"), Qt::CaseInsensitive) == 0;
    const TTextosComplemento textos = calcularComplementoImposto(*item, c, simples, *totaisNF);
    EdtBaseCalculoICMS->setText(textos.baseIcms);
    // This base is optional in the result; when it is absent the field keeps the text it had.
    if (textos.baseIcmsSub) EdtBaseCalcIcmsSub->setText(*textos.baseIcmsSub);
    EdtTotal->setText(textos.total);
}

void TPrincipal::distribuirPesoNosItens(bool bruto, Currency peso) {
    // bruto selects the weight being spread: true when EdtPesoBruto was left, false for
    // EdtPesoLiquido.
    distribuirPeso(listaDeItensNF.get(), bruto, peso);
}
