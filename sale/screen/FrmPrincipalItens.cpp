// The sale screen's item entry (the code fields, the look-up of a typed or
// scanned code, the line added to the grid and to the sale) and the changes
// of a line once it is on screen (lowering its price, cancelling it).

#include "sale/screen/FrmPrincipalInterno.h"
#include "core/PartesLancamento.h"
#include "core/PartesParcela.h"
#include "platform/ui/CampoData.h"
#include "sale/store/EspelhoVenda.h"

#include "sale/nfe/FrmDestinatario.h"

#include "core/DataModulo.h"
#include "core/Funcoes.h"
#include "core/Permissoes.h"
#include "core/TeclaEnter.h"
#include "fiscal/item/TabelasFiscais.h"
#include "payment/ClassesPagamento.h"
#include "payment/FrmPagamento.h"
#include "platform/Excecao.h"
#include "platform/db/Query.h"
#include "platform/money/TextoDecimal.h"
#include "platform/ui/Mensagem.h"
#include "fiscal/item/CfopItem.h"
#include "sale/items/ConstrucaoItem.h"
#include "sale/items/ConsultaProduto.h"
#include "sale/items/NumeroDigitado.h"
#include "fiscal/item/CstItem.h"
#include "fiscal/item/ImpostosItem.h"
#include "fiscal/OpcoesNFe.h"
#include "fiscal/item/RegrasItem.h"

#include <QCheckBox>
#include <QDebug>
#include <QComboBox>
#include <QLineEdit>
#include <QTabWidget>
#include <QTableWidget>

#include <optional>

using principal_interno::celula;
using principal_interno::escreverCelula;

namespace {

// The number in a text field with the decimal comma; the default when it is
// not a number.
double numeroDoTexto(const QString& texto, double padrao = 0) {
    bool ok = false;
    const double v = textoParaFloat(texto, &ok);
    return ok ? v : padrao;
}

// A code held in a text (the operator's code); 0 when it is not a number.
int numeroDigitado(const QString& texto) {
    bool ok = false;
    const int n = texto.trimmed().toInt(&ok);
    return ok ? n : 0;
}

// A message box with Enter as Tab off around it.
ui::Resposta mensagemSemEnterComoTab(const QString& texto, const QString& titulo, ui::Icone icone) {
    NaoProcessaMsg();
    const ui::Resposta r = ui::mostrar({texto, titulo, icone, ui::Botoes::Ok, ui::Resposta::Ok});
    ProcessaMsg();
    return r;
}

const QString ITEM_NAO_ENCONTRADO_ALTERACAO = QStringLiteral("Item não encontrado ou já foi cancelado anteriormente!");
const QString ITEM_NAO_ENCONTRADO_CANCELAMENTO =
    QStringLiteral("Item não encontrado ou já estava cancelado anteriormente!");

} // namespace

// --- the item chain's view of the form ---------------------------------------------------

const TLinhaProduto* TPrincipal::TelaItem::selecionarProduto(const QString& codigo, const QString& tiposItem,
                                                             int modo, const QString& somenteAtivos) {
    if (p_.selecionarProduto(codigo, tiposItem, modo, somenteAtivos).isEmpty()) return nullptr;
    return p_.ADOSPQryProduto().produto();
}

bool TPrincipal::TelaItem::setDadosItem(const TDadosItemTela& d) {
    return p_.setDadosItem(d.codigo, d.descricao, d.unidade, d.quantidade, d.precoUnitario, d.CST, d.NCM, d.CFOP,
                           QString(), d.quantidadeQUPA, d.itemDePrevenda, d.numeroItemPedido, d.itemComDesconto,
                           d.valorDescontoItem, d.localEntrega);
}

bool TPrincipal::TelaItem::produtoEstaEmPromocao(const QString& codigo) { return p_.produtoEstaEmPromocao(codigo); }

bool TPrincipal::TelaItem::linhaEstaEmPromocao(const TLinhaProduto& linha) { return p_.linhaEstaEmPromocao(linha); }

bool TPrincipal::linhaEstaEmPromocao(const TLinhaProduto& linha) {
    // The flag came with the row: no second statement.
    if (!linha.dsPromocao) return produtoEstaEmPromocao(QString::number(linha.cdProduto));
    return !perfil.liberarDescontoProdutosPromocao && principal_interno::flagDePromocao(*linha.dsPromocao);
}

std::optional<std::vector<TComponenteKit>> TPrincipal::TelaItem::componentesDoKit(int codigoKit,
                                                                                  const QString& tiposItem) {
    return p_.ADOSPQryProduto().componentesDoKit(codigoKit, tiposItem);
}

void TPrincipal::TelaItem::calcularTotaisNF(double pDesconto) {
    proximaLinhaReprecificada_ = -1;
    p_.calcularTotaisNF(pDesconto);
}

void TPrincipal::TelaItem::gravarEspelhoVenda(const TItemNF& item) { p_.gravarEspelhoVenda(&item); }

void TPrincipal::TelaItem::atualizarCstNaGrid(int posicao, const QString& cst) { p_.atualizarCstNaGrid(cst, posicao); }

void TPrincipal::TelaItem::atualizarLinhaGridNFe(int posicao, const QString& quantidade, const QString& preco,
                                                 const QString& total) {
    QTableWidget* grid = p_.isNFC ? p_.sgProdutosC : p_.sgProdutosE;
    escreverCelula(grid, posicao, 4, quantidade);
    escreverCelula(grid, posicao, 5, preco);
    escreverCelula(grid, posicao, 6, total);
    // Each cell written repaints itself: the rest of the grid stays.
}

void TPrincipal::TelaItem::limparGridVenda() { proximaLinhaReprecificada_ = 0; }

void TPrincipal::TelaItem::preencherGridDosProdutos(const QString& codigo, const QString& descricao,
                                                    const QString& unidade, const QString& quantidade,
                                                    const QString& preco, const QString& cfop) {
    const TLista<TItemNF>* itens = p_.listaDeItensNF.get();
    if (proximaLinhaReprecificada_ < 0 || !itens || proximaLinhaReprecificada_ >= itens->Count()) {
        proximaLinhaReprecificada_ = -1;
        p_.preencherGridDosProdutos(codigo, descricao, unidade, quantidade, preco, cfop);
        return;
    }
    const TItemNF* item = itens->Items(proximaLinhaReprecificada_++);
    QTableWidget* grid = p_.isNFC ? p_.sgProdutosC : p_.sgProdutosE;
    escreverCelula(grid, item->_numeroItem, 4, quantidade);
    escreverCelula(grid, item->_numeroItem, 5, preco);
    escreverCelula(grid, item->_numeroItem, 6, p_.textoTotalDaLinha(quantidade, preco));
    if (proximaLinhaReprecificada_ >= itens->Count()) proximaLinhaReprecificada_ = -1;
}

void TPrincipal::TelaItem::mostrarTotaisIcmsST() {
    p_.EdtBaseCalcIcmsSub->setText(decimal::formatarMoeda(p_.getBcIcmsSTProdutos()));
    p_.EdtIcmsSub->setText(decimal::formatarMoeda(p_.getValorIcmsSTProdutos()));
}

void TPrincipal::TelaItem::escreverCampo(CampoTela campo, const QString& texto) {
    TOpcoesDocumento& o = p_.opcoesDocumento_;
    switch (campo) {
    case CampoTela::edtPrecoC: p_.edtPrecoC->setText(texto); o.edtPrecoC = texto; break;
    case CampoTela::edtCaixaLivreC: p_.edtCaixaLivreC->setText(texto); break;
    case CampoTela::edtCodigoC: p_.edtCodigoC->setText(texto); break;
    case CampoTela::EdtPreco: p_.EdtPreco->setText(texto); break;
    case CampoTela::EdtQtd: p_.EdtQtd->setText(texto); o.EdtQtd = texto; break;
    case CampoTela::EdtQtdNota: p_.EdtQtdNota->setText(texto); o.EdtQtdNota = texto; break;
    case CampoTela::EdtCodigo: p_.EdtCodigo->setText(texto); o.EdtCodigo = texto; break;
    case CampoTela::EdtDescricao: p_.EdtDescricao->setText(texto); break;
    case CampoTela::EdtCFOP: p_.EdtCFOP->setText(texto); o.EdtCFOP = texto; break;
    case CampoTela::EdtBaseCalculoICMS: p_.EdtBaseCalculoICMS->setText(texto); break;
    case CampoTela::EdtValorIcms: p_.EdtValorIcms->setText(texto); break;
    case CampoTela::EdtBaseCalcIcmsSub: p_.EdtBaseCalcIcmsSub->setText(texto); break;
    case CampoTela::EdtIcmsSub: p_.EdtIcmsSub->setText(texto); break;
    }
}

void TPrincipal::TelaItem::focarCampo(CampoTela campo, bool selecionar) {
    QLineEdit* edit = nullptr;
    switch (campo) {
    case CampoTela::edtPrecoC: edit = p_.edtPrecoC; break;
    case CampoTela::edtCaixaLivreC: edit = p_.edtCaixaLivreC; break;
    case CampoTela::edtCodigoC: edit = p_.edtCodigoC; break;
    case CampoTela::EdtPreco: edit = p_.EdtPreco; break;
    case CampoTela::EdtQtd: edit = p_.EdtQtd; break;
    case CampoTela::EdtQtdNota: edit = p_.EdtQtdNota; break;
    case CampoTela::EdtCodigo: edit = p_.EdtCodigo; break;
    case CampoTela::EdtDescricao: edit = p_.EdtDescricao; break;
    case CampoTela::EdtCFOP: edit = p_.EdtCFOP; break;
    case CampoTela::EdtBaseCalculoICMS: edit = p_.EdtBaseCalculoICMS; break;
    case CampoTela::EdtValorIcms: edit = p_.EdtValorIcms; break;
    case CampoTela::EdtBaseCalcIcmsSub: edit = p_.EdtBaseCalcIcmsSub; break;
    case CampoTela::EdtIcmsSub: edit = p_.EdtIcmsSub; break;
    }
    if (!edit || !edit->isEnabled()) return;
    if (selecionar) edit->selectAll();
    edit->setFocus();
}

void TPrincipal::TelaItem::colocarFocoNoCodigoNFE(bool selecionar) { p_.colocarFocoNoCodigoNFE(selecionar); }

void TPrincipal::TelaItem::desligarEnterComoTab() { NaoProcessaMsg(); }

void TPrincipal::TelaItem::ligarEnterComoTab() { ProcessaMsg(); }

void TPrincipal::TelaItem::comecarLinhasDeUmaLeitura() { p_.comecarLinhasDeUmaLeitura(); }

void TPrincipal::TelaItem::terminarLinhasDeUmaLeitura() noexcept { p_.terminarLinhasDeUmaLeitura(); }

// --- the item chain's context ------------------------------------------------------------

void TPrincipal::montarContextoItem() {
    if (!DModulo) throw Excecao(QStringLiteral("O módulo de dados não foi criado."));
    tabelasFiscais_ = std::make_unique<TTabelasFiscais>(DModulo->Conexao);
    telaItem_ = std::make_unique<TelaItem>(*this);
    contextoItem_ = std::make_unique<TContextoItem>(static_cast<const TConfiguracoesPrincipal&>(*this), perfil, venda,
                                                    opcoesDocumento_, *tabelasFiscais_, DModulo->Conexao, *telaItem_);
}

TContextoItem& TPrincipal::contextoItem() {
    if (!contextoItem_) montarContextoItem();
    lerOpcoesDocumento();
    contextoItem_->dataServidor = turno.dataServidor;
    contextoItem_->ambienteNFe = turno.ambienteNFe;
    return *contextoItem_;
}

void TPrincipal::lerOpcoesDocumento() {
    TOpcoesDocumento& o = opcoesDocumento_;
    o.isNFC = isNFC;
    // The recipient form's choices while it exists (the screen reset puts
    // back those of a sale).
    if (FrmDestinatario) {
        o.tipoLancamento = FrmDestinatario->tipoLancamento();
        o.natureza = std::max(FrmDestinatario->natureza(), 0);
        o.tipoFrete = std::max(FrmDestinatario->indiceFrete(), 0);
    }
    // The NF-e tab's tax fields count only on that tab, while they are open.
    o.painelImpostosAberto = !isNFC && pnlCamposImposto->isEnabled() && EdtIcmsDevolucao->isEnabled();
    o.cbxCST = cbxCST->currentText();
    o.cbxCSTHabilitado = cbxCST->isEnabled();
    o.cbxCSTSelecionado = cbxCST->currentIndex() >= 0;
    o.EdtIcmsDevolucao = EdtIcmsDevolucao->text();
    o.edtReducaoICMS = edtReducaoICMS->text();
    o.EdtIpi = EdtIpi->text();
    o.edtImpostoImp = edtImpostoImp->text();
    o.EdtVlFrete = EdtVlFrete->text();
    o.edtvlSeguro = edtvlSeguro->text();
    o.EdtOutrasDesp = EdtOutrasDesp->text();
    o.EdtAliqIR = EdtAliqIR->text();
    o.edtAliqCSLL = edtAliqCSLL->text();
    o.edtAliqINSS = edtAliqINSS->text();
    o.EdtDesconto = EdtDesconto->text();
    o.EdtComissao = EdtComissao->text();
    o.EdtCFOP = EdtCFOP->text();
    o.EdtQtd = EdtQtd->text();
    o.EdtQtdNota = EdtQtdNota->text();
    o.EdtCodigo = EdtCodigo->text();
    o.EdtCodigoNoDestinatario = EdtCodigoNoDestinatario->text();
    o.EdtANVISA = EdtANVISA->text();
    o.dtUsoMaterial = db::dataHoraLocal(dtUsoMaterial->date(), QTime(0, 0));
    o.dtUsoMaterialVisivel = dtUsoMaterial->isVisible();
    o.chkImportacao = chkImportacao->isChecked();
    o.chkComprasNet = chkComprasNet->isChecked();
    o.chkCalcularST = chkCalcularST->isChecked();
    o.chkAgregarFreteAoIPI = chkAgregarFreteAoIPI->isChecked();
    o.chkAgregarSeguroBcICMS = chkAgregarSeguroBcICMS->isChecked();
    o.ckbAgregarIpiIcms = ckbAgregarIpiIcms->isChecked();
    o.CkbEditar = CkbEditar->isChecked();
    o.CkbGNREHabilitado = CkbGNRE->isEnabled();
    o.ckIsencaoICMS = ckIsencaoICMS->isChecked();
    o.CkbEspecificacao = CkbEspecificacao->isChecked();
    o.chkBaixaEstoque = chkBaixaEstoque->isChecked();
    o.notaComplementarDeValor = notaComplementarDeValor;
    o.edtPrevendaC = edtPrevendaC->text();
    o.edtPrecoC = edtPrecoC->text();
}

void TPrincipal::colocarFocoNoCodigoNFE(bool comSelectAll) {
    if (pgcNFC->currentWidget() != tsNFE || !EdtCodigo->isEnabled()) return;
    if (comSelectAll) EdtCodigo->selectAll();
    EdtCodigo->setFocus();
}

// --- the code field of the sale tab --------------------------------------------------------

void TPrincipal::edtCodigoCEnter() {
    ProcessaMsg();
    lblHint->setText(edtCodigoC->toolTip());
    lblHint->setVisible(true);
}

void TPrincipal::edtCodigoCExit() { lblHint->setVisible(false); }

void TPrincipal::edtCodigoCKeyPress(QChar& Key) {
    const QChar ENTER(13);
    const QChar ESC(27);
    NaoProcessaMsg();
    try {
        if (Key == ENTER) {
            if (edtCodigoC->text().trimmed().isEmpty()) return;
            // Neither a new line nor the customer's identification while the
            // last store is in doubt, and no look-up of the code either.
            if (recusarComLancamentoEmDuvida()) {
                edtCodigoC->setFocus();
                edtCodigoC->selectAll();
                ProcessaMsg();
                return;
            }
            if (!listaDePedidosEstaVazia()) {
                ui::aviso(QStringLiteral("Na transformação de pedido em NFC-e/Cupom Fiscal, não é permidito adiconar "
                                         "ou remover algum item."),
                          QStringLiteral("Atenção"));
                ProcessaMsg();
                return;
            }
            if (!dest) subirTelaDestinatario(-1, -1, Currency());
            // A refused code stays for correction, selected: the next scan
            // replaces it rather than being appended to it.
            if (dest && !adicionarItemPeloCodigo(edtCodigoC->text(), tiposItemVenda(), false)
                && !edtCodigoC->text().isEmpty())
                edtCodigoC->selectAll();
        }
        if (Key == ESC) {
            Key = QChar();
            edtCaixaLivreC->clear();
            edtQtdC->setText(QStringLiteral("1"));
            edtPrecoC->setText(QStringLiteral("0,00"));
            edtCodigoC->clear();
            edtCodigoC->setFocus();
        }
        if (Key == QLatin1Char('*')) {
            Key = QChar();
            // The product list may be closed to the sale tab: the hook then
            // stays off until the field is entered again.
            if (perfil.bloquearConsultaProdutoNFC) return;
            abrirConsultaProduto();
            ProcessaMsg();
            return;
        }
        const bool soMais = perfil.quantidadeSoPeloMais;
        const bool abreQuantidade = Key == QLatin1Char('+')
                                    || (!soMais && (Key == QLatin1Char('x') || Key == QLatin1Char('X')));
        if (abreQuantidade) {
            Key = QChar();
            NaoProcessaMsg();
            abrirTelaQuantidade();
            edtCodigoC->clear();
            edtCodigoC->repaint();
            edtCodigoC->selectAll();
            ProcessaMsg();
            return;
        }
    } catch (const std::exception& e) {
        // A failure (a look-up of the database, say) adds nothing: it is told
        // with the code typed, goes to the program's log, and the field is
        // ready for the code again.
        const QString motivo = QStringLiteral("O código %1 não foi lançado.\rMotivo: %2")
                                   .arg(edtCodigoC->text().trimmed(), mensagemDe(e));
        qWarning().noquote() << motivo.simplified();
        ui::aviso(motivo, QStringLiteral("Atenção"));
        edtCodigoC->setFocus();
        edtCodigoC->selectAll();
        ProcessaMsg();
    }
    filtrarTeclaNumero(Key);
    ProcessaMsg();
}

// --- the code field of the NF-e tab -----------------------------------------------------------

namespace {

// The customer's first open instalment falling due in the month of `dia`:
// one that still owes a cent, as the settlement charges it (another program
// may leave one paid in full, or to within a fraction of a cent, with no
// payment date); the oldest launch first, then the one due first, then by
// its number (one row on every engine, whatever the order the rows were
// written in, "8501-2/12" before "8501-10/12"); outside any
// agreement, of a sale not cancelled (another program may leave a cancelled
// sale's instalments) and not the customer's store credit (status "Y", what
// the shop owes); none: nothing.
std::optional<Currency> parcelaAbertaDoMes(db::Conexao& conexao, int cdPessoa, const QDate& dia) {
    const QDate inicio(dia.year(), dia.month(), 1);
    db::Query q(conexao);
    q.setSQL(QStringLiteral("Select {TOP 1} ") + parcela::saldo(QStringLiteral("P")) + QStringLiteral(
        " as valor From Parcela P {NOLOCK} "
        "Inner Join Lancto L {NOLOCK} ON L.cdPessoa = P.cdPessoa and L.dsStatus = P.dsStatus "
        "and L.dsLancamento = P.dsLancamento "
        "Where L.cdPessoa = :codigoPessoa and P.dtVencimento >= :inicio and P.dtVencimento < :fim "
        "and L.cdConvenio is null and ") + lancamento::naoCreditoDoCliente(QStringLiteral("L")) + QStringLiteral(" and P.dtPagamento is null and ") +
             parcela::devidoAcimaDeZero(QStringLiteral("P")) + QStringLiteral(" and ") +
             lancamento::linhaNaoCancelada(QStringLiteral("L")) +
             QStringLiteral(" Order By L.dtEmissao, ") + parcela::ordemDoVencimento(QStringLiteral("P")) +
             QStringLiteral(", P.dsLancamento, ") +
             parcela::ordemDaParcela(QStringLiteral("P")) + QStringLiteral(" {LIMIT 1}"));
    q.param(QStringLiteral("codigoPessoa"), cdPessoa);
    q.param(QStringLiteral("inicio"), inicio);
    q.param(QStringLiteral("fim"), inicio.addMonths(1));
    q.open();
    if (q.eof()) return std::nullopt;
    return q.campo(QStringLiteral("valor")).asCurrency();
}

} // namespace

namespace principal_interno {

void entrarNoCodigoNFe(TPrincipal& p) {
    const PerfilOpcoesNFe& perfilNFe = p.perfil.opcoesNFe;
    if (perfilNFe.descricaoLongaNoCodigo) {
        habilitarCampo(p.EdtDescricao, true);
        p.EdtDescricao->setMaxLength(200);
        return;
    }
    // A sale note of a "Natureza da Operação" launch.
    if (perfilNFe.cstDeVendaInterestadual && p.dest && FrmDestinatario && FrmDestinatario->natureza() == 0
        && FrmDestinatario->tipoLancamento() == 2) {
        p.pnlCamposImposto->setEnabled(true);
        for (QWidget* w : {static_cast<QWidget*>(p.cbxCST), static_cast<QWidget*>(p.EdtIcmsDevolucao),
                           static_cast<QWidget*>(p.edtReducaoICMS)})
            habilitarCampo(w, true);
    }
}

void sairDoCodigoNFe(TPrincipal& p) {
    p.EdtCodigo->update();
    if (!FrmDestinatario) return;
    // Shipments for simple delivery, repair, demonstration and transfer take a typed price.
    const int natureza = FrmDestinatario->natureza();
    if (natureza == 3 || natureza == 4 || natureza == 5 || natureza == 7) habilitarCampo(p.EdtPreco, true);
}

} // namespace principal_interno

void TPrincipal::EdtCodigoKeyPress(QChar& Key) {
    const QChar ENTER(13);
    if (Key == ENTER) {
        if (EdtCodigo->text().trimmed().isEmpty()) return;
        if (recusarComLancamentoEmDuvida()) {
            EdtCodigo->selectAll();
            return;
        }
        if (!dest) {
            // The NF-e recipient selection (its form may answer that it is
            // not available in this version).
            const QString lembrado = EdtCodigo->text();
            selecionarDestinatario(0, QString(), QString(), 0, Currency());
            if (dest && listaDePedidosEstaVazia() && listaDeCuponsEstaVazia() && listaDePrevendaEstaVazia()) {
                EdtCodigo->setText(lembrado);
            } else {
                EdtCodigo->clear();
                return;
            }
        }
        if (!dest) {
            ui::aviso(QStringLiteral("Click no botão \"[F5] NF-e, NFS-e\" e selecione um destinatário."),
                      QStringLiteral("Atenção"));
            return;
        }
        if (!listaDePedidosEstaVazia() || !listaDeCuponsEstaVazia()) {
            mensagemSemEnterComoTab(
                QStringLiteral("Este tipo de lançamento, não permite inserir ou excluir, novos itens na NF-e!"),
                QStringLiteral("Atenção"), ui::Icone::Aviso);
            colocarFocoNoCodigoNFE(false);
            return;
        }
        // The form's choices, not those kept from the last item.
        lerOpcoesDocumento();
        const int natureza = opcoesDocumento_.natureza;
        const bool todos = natureza == 2 || natureza == 4 || natureza == 6 || natureza == 9 || natureza == 10
                           || natureza == 11;
        const bool adicionado =
            adicionarItemPeloCodigo(EdtCodigo->text(), todos ? tiposItemTodos() : tiposItemVenda(), false);
        const PerfilOpcoesNFe& perfilNFe = perfil.opcoesNFe;
        if (perfilNFe.cstDeVendaInterestadual && dest && dest->_UF != vEstado && natureza == 0
            && opcoesDocumento_.tipoLancamento == 2) {
            const bool simples = vTipoEmpresa.trimmed().compare(QLatin1String("S"), Qt::CaseInsensitive) == 0;
            cbxCST->setCurrentText(simples ? QStringLiteral("0900") : QStringLiteral("090"));
            EdtIcmsDevolucao->setText(QStringLiteral("12,00"));
            if (pnlCamposImposto->isEnabled() && cbxCST->isEnabled()) {
                cbxCST->setFocus();
                if (QLineEdit* texto = cbxCST->lineEdit()) texto->selectAll();
            }
        }
        if (adicionado && perfilNFe.servicoComTextoEParcelaDoMes && aNotaIsServico()) {
            EdtDescricao->setText(EdtDescricao->text() + QLatin1Char(' ') + concatenaQuorvel);
            if (const std::optional<Currency> parcela =
                    parcelaAbertaDoMes(DModulo->Conexao, principal_interno::inteiroOuZero(dest->_CODIGO), PegaDatabanco().date())) {
                EdtPreco->setText(parcela->formatar(2));
                EdtPreco->repaint();
            }
            EdtCFOP->setFocus();
        }
    }
    if (Key == QLatin1Char('*')) {
        Key = QChar();
        abrirConsultaProduto();
        return;
    }
    filtrarTeclaNumero(Key);
}

// --- a code becomes a line ---------------------------------------------------------------------

bool TPrincipal::adicionarItemPeloCodigo(const QString& codigo, const QString& tiposItem, bool itemFidelidade) {
    TContextoItem& ctx = contextoItem();
    TRegrasItem regras(ctx);
    if (!regras.verificarLancamentoOS()) return false;

    const TRoteiroConsulta roteiro = escolherRoteiroConsulta(codigo, perfil);
    const QString codigoProduto = selecionarProduto(roteiro.codigoProcura, tiposItem, roteiro.modo, QStringLiteral("S"));
    ctx.produto = codigoProduto.isEmpty() ? nullptr : ADOSPQryProduto().produto();
    if (codigoProduto.isEmpty() || !ctx.produto) return false;
    // The row is copied: a kit's components are looked up with the same query.
    const TLinhaProduto produto = *ctx.produto;
    ctx.produto = &produto;

    // A label's weight is the label's alone: when its line is refused the
    // field gets back the quantity it had, so the next code is not sold at
    // that weight.
    struct QuantidadeDaEtiqueta {
        QLineEdit* campo = nullptr;
        QString antes;
        bool manter = false;
        ~QuantidadeDaEtiqueta() {
            if (campo && !manter) campo->setText(antes);
        }
    } quantidadeDaEtiqueta;

    bool composto = false;
    bool compostoRecusado = false;
    if (roteiro.etiquetaBalanca) {
        const std::optional<double> q = quantidadeEtiquetaBalanca(codigo, vTipoCodigoBalanca, produto.vlPreco);
        if (!q) return false;
        const QString quantidade = regras.retornarQuantidadeFormatada(formatarFloat(*q, QStringLiteral("0.000")));
        quantidadeDaEtiqueta.campo = isNFC ? edtQtdC : EdtQtd;
        quantidadeDaEtiqueta.antes = quantidadeDaEtiqueta.campo->text();
        quantidadeDaEtiqueta.campo->setText(quantidade);
        opcoesDocumento_.EdtQtd = EdtQtd->text();
        const QString preco =
            regras.retornarPrecoPorQuantidade(Currency::deDouble(numeroDoTexto(edtQtdC->text())));
        composto = regras.tratarProdutoComposto(codigoProduto, edtQtdC->text(), preco, false, false, QString(),
                                                &compostoRecusado);
        ctx.produto = &produto;
    }

    if (isNFC) regras.ajustarTabelaPrecoPorQuantidade(numeroDoTexto(edtQtdC->text()));

    if (!regras.verificarEstoqueProdutoComposto(vEstqNegativo, codigoProduto, produto.dsprodutonota,
                                                edtQtdC->text(), produto.tipoComposicao,
                                                QString::number(pgcNFC->currentIndex())))
        return false;

    if (!roteiro.etiquetaBalanca && isNFC) {
        const QString preco =
            regras.retornarPrecoPorQuantidade(Currency::deDouble(numeroDoTexto(edtQtdC->text())));
        composto = regras.tratarProdutoComposto(codigoProduto, edtQtdC->text(), preco, false, itemFidelidade,
                                                QString(), &compostoRecusado);
        ctx.produto = &produto;
    }

    if (isNFC) {
        // A kit added as its components (or refused whole) ends here.
        if (composto) {
            quantidadeDaEtiqueta.manter = !compostoRecusado;
            return !compostoRecusado;
        }

        edtCaixaLivreC->setText(produto.dsprodutonota);
        if (perfil.solicitarPrecoItem) regras.solicitarPrecoItem();
        if (!regras.validarQuantidadePrecoItem(codigoProduto, produto.dsprodutonota, QString(),
                                               numeroDoTexto(edtQtdC->text()),
                                               decimal::moedaDigitada(edtPrecoC->text()).value_or(Currency())))
            return false;
        const QString cst = converterCstParaNFCe(produto.cstICMS, true);
        QString cfop;
        TCfopItem(ctx).definirCfopItem(cst, cfop);
        QString ncm = produto.NCM;
        ncm.remove(QLatin1Char('.'));
        const bool emPromocao = linhaEstaEmPromocao(produto);
        const bool ok = setDadosItem(codigoProduto, edtCaixaLivreC->text(), produto.dsUnidade,
                                     regras.retornarQuantidadeFormatada(edtQtdC->text()), edtPrecoC->text(), cst, ncm,
                                     cfop, QString(), QStringLiteral("0,00"), false, QString(), !emPromocao,
                                     Currency(), QString());
        ctx.produto = nullptr;
        quantidadeDaEtiqueta.manter = ok;
        return ok;
    }

    // NF-e tab: the code only fills the line's fields; the line is added
    // when its quantity or price is left.
    perguntarUsoPrecoCusto();
    perguntarAtualizarCustoProduto();
    EdtUnd->setText(produto.dsUnidade);
    {
        QString cfop;
        TCfopItem(ctx).definirCfopItem(produto.cstICMS, cfop);
        EdtCFOP->setText(cfop);
    }
    if (pnlCamposImposto->isEnabled()) {
        if (cbxCST->isEnabled()) cbxCST->setCurrentText(produto.cstICMS);
        if (EdtIcmsDevolucao->isEnabled()) {
            const bool importado = dest && vEstado == dest->_UF && isCstImportadoTributado(cbxCST->currentText());
            EdtIcmsDevolucao->setText(importado ? QStringLiteral("4,00")
                                                : formatarFloat(produto.aliquotaICMS_ISSQN, QStringLiteral("0.00")));
        }
        if (edtReducaoICMS->isEnabled()) edtReducaoICMS->setText(formatarFloat(produto.reducaoICMS, QStringLiteral("0.00")));
    }
    EdtDescricao->setText(danfeDuasLinhas ? produto.nmProduto + QLatin1Char(' ') + produto.dsprodutonota
                                          : produto.dsprodutonota);
    EdtQtd->setText(QStringLiteral("1,00"));
    contextoItem();  // the quantity just written
    ctx.produto = &produto;
    regras.retornarPrecoPorQuantidade(Currency());
    if ((tipoAtividade == QLatin1String("D") || perfil.comissaoPorItem) && opcoesDocumento_.natureza == 0
        && listaDePrevendaEstaVazia())
        EdtComissao->setText(formatarFloat(getComissaoGrupo(produto.cdGrupo), QStringLiteral("0.00")));
    if (opcoesDocumento_.natureza == 2)
        EdtIpi->setText(formatarFloat(produto.nrIPI, QStringLiteral("0.00")));
    else if (ckbHabilitarCampoIPI->isChecked())
        EdtIpi->setText(TCstItem(ctx).retornarAliquotaIPI(produto.cdIPI));
    const bool descricaoLivre = produto.dsflag == QLatin1String("S");
    EdtDescricao->setEnabled(descricaoLivre);
    if (!descricaoLivre) EdtDescricao->setMaxLength(60);
    if (perfil.descricaoEUnidadeLivresNaNFe) {
        EdtDescricao->setEnabled(true);
        EdtUnd->setEnabled(true);
    }
    ctx.produto = ADOSPQryProduto().produto();
    quantidadeDaEtiqueta.manter = true;
    return true;
}

QString TPrincipal::textoValorDaLinha(const TItemNF& item) const {
    if (isNFC && modeloImpressora.left(3).toUpper() == QLatin1String("ECF"))
        return textoTotalDaLinha(floatParaTexto(item._quantidade), decimal::textoSemZeros(item._PrecoReal));
    return decimal::formatarMoeda(valorDaLinha(item));
}

QString TPrincipal::textoTotalDaLinha(const QString& quantidade, const QString& preco) const {
    const long double total =
        static_cast<long double>(numeroDoTexto(quantidade)) * static_cast<long double>(numeroDoTexto(preco));
    // A fiscal printer prints the line total cut to two decimals: the grid
    // of the sale tab shows that text; the item keeps its four decimals.
    if (isNFC && modeloImpressora.left(3).toUpper() == QLatin1String("ECF"))
        return floatParaTexto(truncarCasasDecimais(2, static_cast<double>(total)));
    // Otherwise the exact product of the two texts, rounded once (a price of
    // 0,285 is 0,29, where its double would give 0,28).
    const auto exato = [](const QString& texto) -> std::optional<Currency> {
        const std::optional<QString> t = decimal::semMarcasBrasileiras(texto.trimmed());
        const qsizetype ponto = t ? t->indexOf(QLatin1Char('.')) : -1;
        if (!t || t->contains(QLatin1Char('e'), Qt::CaseInsensitive) || (ponto >= 0 && t->size() - ponto - 1 > 4))
            return std::nullopt;   // held whole by Currency only up to four decimals
        return Currency::deTexto(*t);
    };
    const std::optional<Currency> q = exato(quantidade), p = exato(preco);
    if (q && p) return decimal::formatarMoeda(Currency::produtoArredondado(*q, *p, 1, 2));
    // More decimals than Currency holds (a price configured with up to seven):
    // the exact product of the written digits, rounded once the same way.
    const std::optional<QString> qt = decimal::semMarcasBrasileiras(quantidade.trimmed());
    const std::optional<QString> pt = decimal::semMarcasBrasileiras(preco.trimmed());
    if (const std::optional<QString> produto = qt && pt ? decimal::produtoExato(*qt, *pt) : std::nullopt)
        if (const std::optional<QString> texto = decimal::arredondarTexto(*produto, 2)) return *texto;
    return formatarFloat(static_cast<double>(total), QStringLiteral("0.00"));
}

int TPrincipal::preencherGridDosProdutos(const QString& codigoProduto, const QString& descricao,
                                         const QString& unidade, const QString& quantidade,
                                         const QString& precoUnitario, const QString& CFOP) {
    QTableWidget* grid = isNFC ? sgProdutosC : sgProdutosE;
    if (grid->rowCount() < 2) grid->setRowCount(2);
    const int r = grid->rowCount() - 1;
    escreverCelula(grid, r, 0, QString::number(r).rightJustified(3, QLatin1Char('0')));
    escreverCelula(grid, r, 1, codigoProduto);
    escreverCelula(grid, r, 2, descricao);
    escreverCelula(grid, r, 3, unidade);
    escreverCelula(grid, r, 4, quantidade);
    if (listaDePrevendaEstaVazia() && listaDePedidosEstaVazia())
        escreverCelula(grid, r, 5, TRegrasItem(contextoItem()).retornarPrecoFormatado(precoUnitario));
    else
        escreverCelula(grid, r, 5, formatarValorComCasas(vCasasPreco, numeroDoTexto(precoUnitario)));
    escreverCelula(grid, r, 6, textoTotalDaLinha(quantidade, precoUnitario));
    escreverCelula(grid, r, 8, CFOP);
    grid->selectRow(r);
    // The cells written above repaint themselves, and the grid repaints the
    // rows from the new blank one down.
    grid->setRowCount(r + 2);
    return r;
}

bool TPrincipal::setDadosItem(const QString& codigoProduto, const QString& descricao, const QString& unidade,
                              const QString& quantidade, const QString& precoUnitario, const QString& cstIcms,
                              const QString& NCM, const QString& CFOP, const QString& lote,
                              const QString& quantidadeQUPA, bool itemDePrevenda, const QString& numeroItemPedido,
                              bool itemComDesconto, Currency valorDescontoItem, const QString& localEntrega) {
    // Never after the lines of a sale the files could not set aside, nor
    // while a launch is in doubt.
    if (!espelhoAceitaNovoItem()) return false;
    TContextoItem& ctx = contextoItem();
    if (!itemDePrevenda && !TRegrasItem(ctx).verificarLancamentoOS()) return false;

    QTableWidget* grid = isNFC ? sgProdutosC : sgProdutosE;
    int posicao = 0;
    bool linhaNova = false;
    if (!agruparPedidos || !TItemNF::retonrarItemNFPeloCodigo(codigoProduto, listaDeItensNF.get())) {
        posicao = preencherGridDosProdutos(codigoProduto, descricao, unidade, quantidade, precoUnitario, CFOP);
        linhaNova = true;
    }

    QString motivo;
    bool ok = false;
    try {
        ok = TConstrucaoItem(ctx).instanciarItem(codigoProduto, descricao, unidade, quantidade, precoUnitario, NCM,
                                                 CFOP, cstIcms, posicao, quantidadeQUPA, itemDePrevenda,
                                                 numeroItemPedido, itemComDesconto, valorDescontoItem, &motivo);
    } catch (const std::exception& e) {
        motivo = mensagemDe(e);
    }

    if (!ok) {
        // Nothing of a refused line stays on screen: its grid row goes (or a
        // merged line shows again what it holds), the totals and the mirror
        // follow the list, and the operator learns why.
        if (linhaNova) {
            if (posicao > 0 && posicao < grid->rowCount()) grid->removeRow(posicao);
            if (grid->rowCount() < 2) grid->setRowCount(2);
        } else if (const TItemNF* existente = TItemNF::retonrarItemNF(posicao, listaDeItensNF.get())) {
            TRegrasItem regras(ctx);
            const QString q = regras.retornarQuantidadeFormatada(floatParaTexto(existente->_quantidade));
            const QString p = regras.retornarPrecoFormatado(existente->_precoUnitario);
            escreverCelula(grid, posicao, 4, q);
            escreverCelula(grid, posicao, 5, p);
            escreverCelula(grid, posicao, 6, textoTotalDaLinha(q, p));
        }
        grid->viewport()->update();
        try {
            if (listaDeItensNF) calcularTotaisNF(totaisNF ? totaisNF->_pDesconto : 0);
            gravarEspelhoVenda();
        } catch (const std::exception& e) {
            motivo += QStringLiteral("\r") + mensagemDe(e);
        }
        mensagemSemEnterComoTab(QStringLiteral("O item ") + codigoProduto + QStringLiteral(" não foi adicionado.\r") +
                                    QStringLiteral("Motivo: ") + motivo,
                                QStringLiteral("Atenção"), ui::Icone::Aviso);
    } else if (lotesDoItemRestaurado && !lotesDoItemRestaurado->isEmpty()) {
        // The batches chosen before the sale was interrupted, without the form.
        if (TItemNF* item = TItemNF::ultimoComNumero(posicao, listaDeItensNF.get()))
            anexarLotesEspelho(*item, *lotesDoItemRestaurado);
    } else if (existeLoteParaEsteProduto(codigoProduto, posicao)) {
        if (!lote.isEmpty())
            adicionarLoteInformado(posicao, lote);
        else
            subirTelaLoteValidade(codigoProduto, descricao, unidade, quantidade, precoUnitario,
                                  QString::number(posicao));
        // The mirror line was written before the batch was chosen: written
        // again with it.
        const TItemNF* item = TItemNF::ultimoComNumero(posicao, listaDeItensNF.get());
        if (item && !item->_listaDeLoteValidade.isEmpty()) {
            try {
                gravarEspelhoVenda();
            } catch (const std::exception& e) {
                mensagemSemEnterComoTab(mensagemDe(e), QStringLiteral("Atenção"), ui::Icone::Aviso);
            }
        }
    }

    // A new line is the last of the list: found at once from the end.
    if (TItemNF* item = TItemNF::ultimoComNumero(posicao, listaDeItensNF.get())) item->_localEntrega = localEntrega;

    if (isNFC) {
        if (ok || listaDeItensEstaVazia()) {
            caixaLivre(!ok);
        } else {
            // A refused line among others: the items stay on screen.
            edtCaixaLivreC->clear();
            edtQtdC->setText(QStringLiteral("1"));
            edtPrecoC->setText(QStringLiteral("0,00"));
            edtCodigoC->clear();
        }
    } else {
        const bool complementarSemValor = opcoesDocumento_.natureza == 8 && !notaComplementarDeValor;
        EdtSubTotal->setText(complementarSemValor || !totaisNF
                                 ? QStringLiteral("0,00")
                                 : decimal::formatarMoeda(totaisNF->_vTotalProdutos));
    }
    return ok;
}

void TPrincipal::limparCamposItemNFe() {
    for (QLineEdit* e : {EdtCodigo, EdtDescricao, EdtCFOP, EdtUnd, EdtANVISA, EdtCodigoNoDestinatario}) e->clear();
    for (QLineEdit* e : {EdtComissao, EdtIcmsDevolucao, edtReducaoICMS, edtImpostoImp, EdtAliqIR, edtAliqCSLL,
                         edtAliqINSS, EdtIpi})
        e->setText(QStringLiteral("0,00"));
    cbxCST->setCurrentIndex(-1);
    cbxCST->setEditText(QString());
    chkComprasNet->setEnabled(false);
    ckIsencaoICMS->setEnabled(false);
    TRegrasItem regras(contextoItem());
    EdtPreco->setText(regras.retornarPrecoFormatado(QStringLiteral("0,00")));
    EdtQtd->setText(regras.retornarQuantidadeFormatada(QStringLiteral("0,00")));
    if (EdtCodigo->isEnabled()) colocarFocoNoCodigoNFE(false);
}

// --- lowering the unit price of a line --------------------------------------------------------

void TPrincipal::Alterarovalorunitriodoitem1Click() {
    NaoProcessaMsg();
    // A price is not changed under a card amount of the payment; an
    // authorised card must be undone first, on the payment screen.
    if (pagamentoComposto && pagamentoComposto->cartao->valor > Currency()) {
        bool autorizado = false;
        for (const TCartao* cartao : pagamentoComposto->cartao->cartoes)
            autorizado = autorizado || !cartao->nomeArquivoRetorno.isEmpty();
        if (autorizado && frmPagamento) {
            ui::mostrar({QStringLiteral("Cancele o(s) cartão(ões) que estão autorizados."), QStringLiteral("Atenção"),
                         ui::Icone::Informacao, ui::Botoes::Ok, ui::Resposta::Ok});
            ProcessaMsg();
            frmPagamento->exec();
            // The payment cancelled there takes its screen with it, as after F2.
            if (!pagamentoComposto) delete frmPagamento;
        } else {
            ui::mostrar({QStringLiteral("Este lançamento tem pagamento em cartão: cancele o cartão na tela de "
                                        "pagamento (F2) antes de alterar o preço do item."),
                         QStringLiteral("Atenção"), ui::Icone::Informacao, ui::Botoes::Ok, ui::Resposta::Ok});
        }
        ProcessaMsg();
        return;
    }
    if (!listaDePedidosEstaVazia() || !listaDeCuponsEstaVazia()) {
        ui::mostrar({QStringLiteral("Não é permitido alterar o preço do produto para esse tipo de lançamento."),
                     QStringLiteral("Aviso"), ui::Icone::Informacao, ui::Botoes::Ok, ui::Resposta::Ok});
        ProcessaMsg();
        return;
    }
    if (possuiPermissao(turno.permissoes, permissao::ALTERAR_PRECO_ITEM, QStringLiteral("V"))) {
        cdOperadorCancelamento = numeroDigitado(turno.codigoOperador);
        alterarPrecoUnitarioNFCe();
    } else {
        ProcessaMsg();
        subirTelaSenhaParaLibercao(11);
    }
}

bool TPrincipal::alterarPrecoUnitarioNFCe() {
    if (recusarComLancamentoEmDuvida()) return false;
    // Every ending gives the code field back with Enter as Tab on.
    struct Fim {
        TPrincipal& p;
        ~Fim() {
            if (p.isNFC && p.edtCodigoC->isEnabled()) p.edtCodigoC->setFocus();
            ProcessaMsg();
        }
    } fim{*this};

    NaoProcessaMsg();
    // An answer that is not a line's number is told and asked again.
    const std::optional<int> numero =
        perguntarNumero(QStringLiteral("Alterar valor do item."), QStringLiteral("Digite o número do item a ter o valor alterado."),
                        QStringLiteral("um número de item"), this);
    if (!numero) return false;
    const int n = *numero;

    TItemNF* item = TItemNF::retonrarItemNF(n, listaDeItensNF.get());
    if (!item) {
        ui::mostrar({ITEM_NAO_ENCONTRADO_ALTERACAO, QStringLiteral("Aviso"), ui::Icone::Informacao});
        return false;
    }
    if (item->_itemDePrevenda) {
        ui::mostrar({QStringLiteral("Esse item não poderá ter o valor alterado !"), QStringLiteral("Aviso"),
                     ui::Icone::Informacao});
        return false;
    }

    TContextoItem& ctx = contextoItem();
    TRegrasItem regras(ctx);
    QString valor = regras.retornarPrecoFormatado(item->_precoUnitario);
    Currency v;
    for (;;) {
        if (!ui::pedirTexto(QStringLiteral("Alterar valo do item."), QStringLiteral("Digite o novo valor unitário para o produto."),
                            valor, this))
            return false;
        // Past the column's four places, halves away from zero on what was
        // typed. A blank answer gives up; a text that is not a value is told
        // and proposed again: it never counts as zero nor as part of what
        // was typed.
        if (valor.trimmed().isEmpty()) return false;
        const std::optional<Currency> lido = decimal::moedaDoTexto(valor.trimmed());
        if (lido) {
            v = *lido;
            break;
        }
        valor = valor.trimmed();
        ui::aviso(QStringLiteral("«%1» não é um valor unitário: digite só algarismos, com uma vírgula antes dos "
                                 "centavos (por exemplo 19,90).")
                      .arg(valor));
    }
    if (v < Currency()) {
        ui::mostrar({QStringLiteral("O novo valor unitário não pode ser negativo."), QStringLiteral("Aviso"),
                     ui::Icone::Informacao});
        return false;
    }
    // A price of zero, or one that does not lower the line's, is ignored.
    if (v == Currency() || v >= item->_precoUnitario) return false;

    item->_precoUnitario = v;
    item->_PrecoReal = v;
    item->_precoOriginal = v;
    item->_precoTotal = decimal::totalDaLinha(item->_quantidade, v);
    item->_PrecoRealTotal = item->_precoTotal;
    item->_vDesconto = Currency();

    TImpostosItem(ctx).recalcularTodosTributos(*item);
    calcularTotaisNF(totaisNF ? totaisNF->_pDesconto : 0);
    calcularTotalTributos();

    // The line's row is its item number (a cancelled row keeps its place).
    escreverCelula(sgProdutosC, n, 5, regras.retornarPrecoFormatado(item->_precoUnitario));
    escreverCelula(sgProdutosC, n, 6, textoValorDaLinha(*item));
    try {
        gravarEspelhoVenda();
    } catch (const std::exception& e) {
        mensagemSemEnterComoTab(QStringLiteral("Motivo: ") + mensagemDe(e), QStringLiteral("Atenção"), ui::Icone::Erro);
        NaoProcessaMsg();
    }

    SalvarLogEventoAgora(QStringLiteral("Alteração do preço do item ") + item->_codigo + QLatin1Char('-') +
                             item->_descricao,
                         getNumeroNotaFiscal(), QStringLiteral("EMISSOR"), v, cdOperadorCancelamento,
                         QStringLiteral("9"), true, true);
    return true;
}

// --- cancelling a line -------------------------------------------------------------------------

void TPrincipal::ExcluirItem1Click() {
    if (lblExcluirItemC->isEnabled()) excluirItemNFCe();
}

void TPrincipal::ExcluirItem2Click() {
    if (lblExcluirItemE->isEnabled()) excluirItemNFe();
}

void TPrincipal::excluirItemNFCe() {
    if (possuiPermissao(turno.permissoes, permissao::CANCELAR_VENDA_OU_ITEM, QStringLiteral("V"))) {
        cdOperadorCancelamento = numeroDigitado(turno.codigoOperador);
        perguntarQualItemExcluir();
        if (edtCodigoC->isEnabled()) edtCodigoC->setFocus();
    } else {
        subirTelaSenhaParaLibercao(3);
    }
}

void TPrincipal::excluirItemNFe() {
    if (lancamentoSemFinanceiro()) {
        perguntarQualItemExcluir();
        colocarFocoNoCodigoNFE(false);
        return;
    }
    if (possuiPermissao(turno.permissoes, permissao::CANCELAR_VENDA_OU_ITEM, QStringLiteral("V"))) {
        cdOperadorCancelamento = numeroDigitado(turno.codigoOperador);
        perguntarQualItemExcluir();
        colocarFocoNoCodigoNFE(false);
    } else {
        subirTelaSenhaParaLibercao(3);
    }
}

void TPrincipal::perguntarQualItemExcluir() {
    NaoProcessaMsg();
    auto focarCodigo = [this] {
        if (isNFC) {
            if (edtCodigoC->isEnabled()) edtCodigoC->setFocus();
        } else {
            colocarFocoNoCodigoNFE(false);
        }
        ProcessaMsg();
    };
    const QString SEM_ITENS = QStringLiteral("Não existem itens para cancelamento!");
    if (isNFC) {
        if (numeroDoTexto(retirarSimboloMoeda(edtSubTotalC->text())) <= 0) {
            ui::mostrar({SEM_ITENS, QStringLiteral("Aviso"), ui::Icone::Informacao});
            focarCodigo();
            return;
        }
    } else {
        if (numeroDoTexto(EdtSubTotal->text()) <= 0) {
            ui::mostrar({SEM_ITENS, QStringLiteral("Aviso"), ui::Icone::Informacao});
            focarCodigo();
            return;
        }
        if (opcoesDocumento_.tipoLancamento < 2) {
            ui::aviso(QStringLiteral("Não é permitido excluir ítens dos lançamentos vindos de cupom ou pedido!"),
                      QStringLiteral("Atenção"));
            focarCodigo();
            return;
        }
    }
    // An answer that is not a line's number is told and asked again; Cancel
    // or a blank answer find no line.
    const std::optional<int> numero =
        perguntarNumero(QStringLiteral("Cancelamento de item"), QStringLiteral("Digite o número do item a ser cancelado"),
                        QStringLiteral("um número de item"), this);
    const int n = numero.value_or(0);
    if (n <= 0) {
        ui::mostrar({ITEM_NAO_ENCONTRADO_ALTERACAO, QStringLiteral("Aviso"), ui::Icone::Informacao});
    } else if (cancelarItem(n) && perfil.precosAoCancelarItem) {
        if (precoBrexuAtacado) {
            precoDeVarejo = false;
        } else {
            TRegrasItem regras(contextoItem());
            precoDeVarejo = numeroDoTexto(regras.somarQuantidadeItensGrupo(1)) < 30;
        }
        // The reset after the last line leaves nothing to re-price. The
        // mirror follows the new prices and table (written above before them).
        if (!listaDeItensEstaVazia()) {
            TRegrasItem(contextoItem()).aplicarTabelaPrecoItens();
            try {
                gravarEspelhoVenda();
            } catch (const std::exception& e) {
                mensagemSemEnterComoTab(QStringLiteral("Motivo: ") + mensagemDe(e), QStringLiteral("Atenção"),
                                        ui::Icone::Erro);
            }
        }
    }
    focarCodigo();
}

void TPrincipal::retirarLinhaDaVenda(int n) {
    QTableWidget* grid = sgProdutosC;
    const TItemNF* item = TItemNF::retonrarItemNF(n, listaDeItensNF.get());
    if (!item) return;
    if (premioFidelidade && premioFidelidade->produto() && item->_itemFidelidade) premioFidelidade.reset();

    TItemNF::excluirItemNF(n, listaDeItensNF.get(), listaDeItensCancelados);

    escreverCelula(grid, n, 7, QStringLiteral("Cancelado"));
    escreverCelula(grid, n, 2, QStringLiteral("(Canc) ") + celula(grid, n, 2));
    edtCaixaLivreC->setText(QStringLiteral("Cancelado o item: ") + celula(grid, n, 2));

    // The payment screen was built for the old total: it goes, and the next
    // F2 builds one for the new total.
    delete frmPagamento;

    calcularTotaisNF(totaisNF ? totaisNF->_pDesconto : 0);
    if (listaDeItensEstaVazia()) edtSubTotalC->setText(QStringLiteral("R$ 0,00"));
    edtSubTotalC->repaint();
}

bool TPrincipal::cancelarItem(int numeroItem) {
    if (recusarComLancamentoEmDuvida()) return false;
    if (!isNFC) {
        // The NF-e tab has no way to take a line out of the note (its grid
        // only opens the item editor): the operator is told the line stays,
        // whichever way the question was reached (F3, the label, the
        // supervisor's release).
        NaoProcessaMsg();
        ui::aviso(QStringLiteral("O item %1 não foi excluído: a NF-e não permite excluir itens. Para tirar a linha, "
                                 "cancele a NF-e (F4) e lance os itens de novo.")
                      .arg(numeroItem),
                  QStringLiteral("Atenção"));
        return false;
    }
    QTableWidget* grid = sgProdutosC;
    const int n = numeroItem;
    TItemNF* item = TItemNF::retonrarItemNF(n, listaDeItensNF.get());
    if (n >= grid->rowCount() || celula(grid, n, 0).trimmed().isEmpty()
        || celula(grid, n, 7) == QLatin1String("Cancelado") || !item) {
        NaoProcessaMsg();
        ui::mostrar({ITEM_NAO_ENCONTRADO_CANCELAMENTO, QStringLiteral("Atenção"), ui::Icone::Erro});
        return false;
    }

    const Currency valorDoLog = Currency::deTexto(celula(grid, n, 6).trimmed())
                                    .value_or(Currency::deDouble(numeroDoTexto(celula(grid, n, 6))));
    const QString codigo = item->_codigo;
    const QString descricao = item->_descricao;
    // The cancellation is credited to whoever released it (the operator, or
    // the supervisor of the liberation screen); the reset below puts the
    // operator back, so the user is taken now.
    const int usuario = cdOperadorCancelamento;

    retirarLinhaDaVenda(n);
    try {
        gravarEspelhoVenda();
    } catch (const std::exception& e) {
        mensagemSemEnterComoTab(QStringLiteral("Motivo: ") + mensagemDe(e), QStringLiteral("Atenção"), ui::Icone::Erro);
    }

    const bool semFinanceiro = lancamentoSemFinanceiro();
    // The number the log names is read before the reset drops the pre-sales.
    const QString numeroNota = semFinanceiro ? QString() : getNumeroNotaFiscal();
    if (numeroDoTexto(retirarSimboloMoeda(edtSubTotalC->text())) == 0) cancelarTela(1, false, false);

    if (!semFinanceiro)
        SalvarLogEventoAgora(QStringLiteral("Cancelamento item ") + codigo + QLatin1Char('-') + descricao, numeroNota,
                             QStringLiteral("KELV100"), valorDoLog, usuario, QStringLiteral("9"), true, true);
    return true;
}

// --- questions before the first line of an NF-e ---------------------------------------------

void TPrincipal::perguntarUsoPrecoCusto() {
    if (isNFC) {
        isPrecoVenda = true;
        return;
    }
    if (!FrmDestinatario || !listaDeItensEstaVazia()) return;
    const int natureza = FrmDestinatario->natureza();
    if ((natureza >= 2 && natureza <= 7) || natureza == 9) {
        NaoProcessaMsg();
        isPrecoVenda = !ui::pergunta(QStringLiteral("Emitir utilizando o preço de custo dos produtos?"));
        ProcessaMsg();
        if (pnlCamposImposto->isEnabled() && cbxCST->isEnabled())
            cbxCST->setFocus();
        else {
            EdtCFOP->selectAll();
            EdtCFOP->setFocus();
        }
    } else {
        isPrecoVenda = true;
    }
}

void TPrincipal::perguntarAtualizarCustoProduto() {
    if (!listaDeItensEstaVazia()) return;
    salvarPrecoCustoNotaDeEntrada = false;
    if (isNFC || opcoesDocumento_.natureza != 9 || !dest) return;
    if (!isFornecedor(dest->_CODIGO)) return;
    NaoProcessaMsg();
    salvarPrecoCustoNotaDeEntrada =
        ui::pergunta(QStringLiteral("Deseja alterar os dados do(s) produto(s) referente ao custo, no cadastro?"));
    ProcessaMsg();
}

bool TPrincipal::isFornecedor(const QString& codigoPessoa) {
    db::Query q(DModulo->Conexao);
    q.setSQL(QStringLiteral("Select cdPessoa from fornecedor {NOLOCK} where cdpessoa = :codigoDestinatario"));
    bool ok = false;
    const int codigo = codigoPessoa.trimmed().toInt(&ok);
    q.param(QStringLiteral("codigoDestinatario"), ok ? codigo : 0);
    q.open();
    return !q.eof();
}
