// The end of every sale on the screen: the reset (after a stored sale, a
// cancellation or a dropped document), the F4 cancellation, the opener of
// the liberation-password screen and the reopening of the comandas of an
// abandoned comanda sale.

#include "sale/screen/FrmPrincipalInterno.h"
#include "sale/store/MarcasPrevenda.h"

#include "core/DataModulo.h"
#include "core/Funcoes.h"
#include "core/Permissoes.h"
#include "core/TeclaEnter.h"
#include "customers/FrmNotaCidada.h"
#include "fiscal/XmlDistribuicao.h"
#include "sale/nfe/FrmDestinatario.h"
#include "sale/nfe/FrmListaPedidos.h"
#include "sale/screen/PreVisualizacaoDanfeTela.h"
#include "sale/nfe/FrmReferenciamento.h"
#include "payment/ClassesPagamento.h"
#include "payment/VendaSemCartaoCobrado.h"
#include "payment/FrmPagamento.h"
#include "payment/FrmPagamentoCartao.h"
#include "payment/FrmTefTela.h"
#include "platform/Excecao.h"
#include "platform/db/Query.h"
#include "platform/ui/Mensagem.h"
#include "fiscal/item/FrmCFOP.h"
#include "sale/dialogs/FrmVendaComanda.h"
#include "sale/imports/FinalizacaoComanda.h"
#include "sale/imports/ImportacaoPrevenda.h"
#include "fiscal/item/ImpostosItem.h"
#include "sale/store/LiberacaoComanda.h"
#include "sale/store/EspelhoVenda.h"
#include "sale/store/RotinasVenda.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QPointer>
#include <QTabWidget>
#include <QTableWidget>

using principal_interno::inteiroOuZero;

// --- the lists of the sale ---------------------------------------------------------------------

void TPrincipal::limparListas() {
    listaDeProdutosCompostos.reset();
    listaDeDevCliente.reset();
    listaDeReferenciamento.reset();
    listaDePedidos.reset();
    listaDeCupons.reset();
    listaDePrevendas.reset();
    listaDeItensNF.reset();
    itensEditados_.clear();
    venda.somasMantidas.reset();
    listaDeCFOP.reset();
    listaDeMensagemNCM.reset();
    listaDeItensCancelados.reset();
    listaDeMesas.reset();
}

bool TPrincipal::listaDeItensEstaVazia() const { return !listaDeItensNF || listaDeItensNF->Count() == 0; }
bool TPrincipal::listaDePrevendaEstaVazia() const { return !listaDePrevendas || listaDePrevendas->Count() == 0; }
bool TPrincipal::listaDePedidosEstaVazia() const { return !listaDePedidos || listaDePedidos->Count() == 0; }
bool TPrincipal::listaDeCuponsEstaVazia() const { return !listaDeCupons || listaDeCupons->Count() == 0; }

// --- the screen reset ------------------------------------------------------------------------

void TPrincipal::cancelarTela(int tela, bool fazerPergunta, bool NfcCanceladaNaTela) {
    // A sale whose COMMIT is in doubt stays on screen until it is settled:
    // dropped now, it would be sold again (or its stored state lost).
    if (recusarComLancamentoEmDuvida()) return;
    if (fazerPergunta) {
        NaoProcessaMsg();
        const bool sim = ui::mostrar({QStringLiteral("Deseja cancelar este lançamento?"), QStringLiteral("Confirmação"),
                                      ui::Icone::Nenhum, ui::Botoes::SimNao, ui::Resposta::Nao},
                                     this) == ui::Resposta::Sim;
        ProcessaMsg();
        if (!sim) return;
    }
    // 1. A sale that is not stored never takes its charged cards with it.
    if (!vendaJaGravada() && !desfazerCartoesDaVenda()) return;

    // From here on every step runs: a failing step is noted and told at the
    // end, and the screen always ends idle (a stored sale must never stay on
    // screen to be stored again).
    QStringList falhas;
    auto passo = [&falhas](auto&& executar) {
        try {
            executar();
        } catch (const std::exception& e) {
            falhas << mensagemDe(e);
        } catch (...) {
            falhas << QStringLiteral("Erro desconhecido.");
        }
    };

    // 2. The cancellation's record.
    if (NfcCanceladaNaTela && !listaDeItensEstaVazia()) {
        passo([&] {
            SalvarLogEventoAgora(QStringLiteral("Cancelamento de Pedido (na tela), dest: ") +
                                     (dest ? dest->_CODIGO : QString()),
                                 QString(), QString(), totaisNF ? totaisNF->_vTotalProdutos : Currency(),
                                 cdOperadorCancelamento, QStringLiteral("9"), true, true);
        });
        if (UsaDulmDelivery && !listaDePrevendaEstaVazia())
            passo([&] {
                for (const TPrevenda* p : *listaDePrevendas) CancelaVendaCartaoComanda(textoParaInteiro(p->_numero));
            });
        if (imprimeCancelamentoTela) passo([&] { imprimirCancelamentoTela(); });
    }

    // 3. The per-sale values.
    sequenciaPainel.clear();
    cnaeNFSe = QString();
    numeroDaNota.clear();
    chaveAcessoNota.clear();
    protocoloNota.clear();
    dataXmlRestaruado.clear();
    cdOperadorCancelamento = inteiroOuZero(turno.codigoOperador);
    mostrarDescontoDadoNaPrevenda = false;
    notaComplementarDeValor = false;
    vendaComCamanda = false;
    alterarCfopQuandise = false;
    agruparPedidos = false;
    salvarPrecoCustoNotaDeEntrada = false;
    vCalcSub = false;
    lancamentoDeOS = false;
    notaRestaurada = false;
    notaDenegada = false;
    notaImportadaDoXml = false;
    xmlNota.clear();
    // The last note the NFC-e resend took is another sale's.
    guardarXmlEnvioNota(QString());
    existeVendaPendente = false;
    precoBrexuAtacado = false;
    usuarioAlterouDesconto = false;
    jaUsouDescontoFidelidade = false;
    isPrecoVenda = true;
    mvaSTTemp = 0;

    // 4. The pre-sales this till marked go back to the other stations (a mark
    //    another till set stays its own).
    //    Also a mark of a pre-sale the screen forgot (an identification
    //    cancelled): every mark named as this till's.
    QList<int> marcas;
    passo([&] { marcas = marcasDesteCaixa(); });
    for (int numero : marcas) passo([&] { liberarMarcaPropria(numero); });

    // 5. The drawer of a paid sale: a stored one pulsed it before its mark
    //    went (iniciarfinalizacaoNFE).
    if (!vendaJaGravada()) passo([&] { abrirGavetaVendaPaga(); });

    // 6. and 7.
    passo([&] { limparListas(); });
    passo([&] { apagarEspelhos(); });

    // 8. The objects and child forms of the sale.
    dest.reset();
    totaisNF.reset();
    hospitalar.reset();
    venda.formCFOP.reset();
    passo([] { liberarFrmNotaCidada(); });
    // The NF-e recipient form and its children: one sale's references and
    // choices never reach the next.
    passo([] { liberarFormReferenciamento(); });
    passo([] {
        if (FrmListaPedidos && !FrmListaPedidos->isVisible()) delete FrmListaPedidos;
        FrmListaPedidos = nullptr;
    });
    passo([] { liberarFrmDestinatario(); });
    // The item editor and the import, vehicle and additional-data forms: what
    // was typed for this sale never reaches the next.
    passo([this] { liberarFormulariosDadosNFe(); });
    {
        const TOpcoesDocumento venda;
        opcoesDocumento_.tipoLancamento = venda.tipoLancamento;
        opcoesDocumento_.natureza = venda.natureza;
        opcoesDocumento_.tipoFrete = venda.tipoFrete;
    }
    // The NF-e tab in front is left as a fresh one: its options back to the
    // defaults ("Importação" unticked gives the price decimals back), so no
    // option of one note reaches the next.
    if (pgcNFC->currentWidget() == tsNFE) passo([this] { defaltCheckBox(); });
    // The comanda selection: one still showing (the reset came from its
    // own hand-over) is closed and freed by its opener.
    passo([] {
        if (!FrmVendaComanda) return;
        if (FrmVendaComanda->isVisible())
            FrmVendaComanda->reject();
        else
            delete FrmVendaComanda;
    });
    // The payment screen and the payment of the sale go with it.
    passo([] { delete frmPagamento; });
    pagamentoComposto.reset();
    clienteSelecionado.reset();
    premioFidelidade.reset();
    percentualDoPagamentoNosItens = Currency();
    percentualDoPagamento = Currency();
    descontoNoEspelho_.clear();
    creditosReferenciados.fill(TCreditoReferenciado{});
    limiteDeCreditoConferido.reset();
    liquidacaoCredito.reset();
    logEvento.reset();
    gravacaoVenda.reset();

    // 9. The sale tab idle again.
    if (tela == 1) {
        limparGrid(sgProdutosC);
        caixaLivre(true);
        edtPrevendaC->clear();
        lblExcluirItemC->setEnabled(true);
        LblConfirmarC->setEnabled(true);
        if (focoNoEditPreVenda && edtPrevendaC->isEnabled())
            edtPrevendaC->setFocus();
        else if (edtCodigoC->isEnabled())
            edtCodigoC->setFocus();
        // The installations that always wait for the next comanda start
        // its selection at once.
        if (perfil.reiniciarSelecaoComandas && !FrmVendaComanda) passo([&] { abrirVendaComanda(); });
    }

    if (!falhas.isEmpty()) {
        const bool ligado = processaMsgAtivo();
        NaoProcessaMsg();
        ui::mostrar({QStringLiteral("A tela foi limpa, mas houve falha:\r") + falhas.join(QStringLiteral("\r")),
                     QStringLiteral("Atenção"), ui::Icone::Erro, ui::Botoes::Ok, ui::Resposta::Ok},
                    this);
        if (ligado) ProcessaMsg();
    }
}

bool TPrincipal::desfazerCartoesDaVenda() {
    if (!pagamentoComposto) return true;
    const TContextoAdmTef adm = contextoAdmTefTela();
    const TDesfazimentoCartoes r =
        desfazerCartoesCobrados(*pagamentoComposto->cartao, [&adm](int indice, QString& motivo) {
            return desfazerCartaoNoTerminal(indice, adm, &motivo);
        });
    if (!r.houveCartao()) return true;
    // What was confirmed no longer adds up: the payment is confirmed again.
    if (!r.desfeitos.isEmpty()) pagamentoComposto->confirmado = false;
    if (frmPagamento) frmPagamento->mostrarCartoes();
    const bool ligado = processaMsgAtivo();
    NaoProcessaMsg();
    ui::mostrar({r.mensagem(), QStringLiteral("Atenção"), r.liberado() ? ui::Icone::Informacao : ui::Icone::Erro,
                 ui::Botoes::Ok, ui::Resposta::Ok},
                this);
    if (ligado) ProcessaMsg();
    return r.liberado();
}

void TPrincipal::DesbloqueiaAlteracaoPreVenda(int nrOrcamento) {
    if (nrOrcamento <= 0 || !DModulo) return;
    liberarPrevendaPropria(DModulo->Conexao, nrOrcamento, donoDasMarcas(false),
                           marcaPrevendaPropria(caminhoMarcasPrevenda(), nrOrcamento));
}

// --- F4 ----------------------------------------------------------------------------------------

TSituacaoFinanceiro TPrincipal::situacaoFinanceiro() const {
    TSituacaoFinanceiro s;
    s.abaNFe = pgcNFC->currentWidget() == tsNFE;
    s.temPedidos = !listaDePedidosEstaVazia();
    s.formularioDestinatario = FrmDestinatario != nullptr;
    // The form's own choice while it is open: the copy kept for the item
    // routines is refreshed only when an item is entered.
    s.tipoLancamento = FrmDestinatario ? FrmDestinatario->tipoLancamento() : opcoesDocumento_.tipoLancamento;
    s.gerarFinanceiro = CkbDuplicata->isChecked();
    return s;
}

bool TPrincipal::lancamentoSemFinanceiro() const { return ::lancamentoSemFinanceiro(situacaoFinanceiro()); }

bool TPrincipal::vendaForaDoEspelho() const { return ::vendaForaDoEspelho(situacaoFinanceiro()); }

void TPrincipal::cancelarVenda() {
    if (recusarComLancamentoEmDuvida()) return;
    // Authorised cards of the payment are undone first on the payment
    // screen, which comes with its own version.
    const bool abaVenda = pgcNFC->currentWidget() == tsNFC;
    const int tela = abaVenda ? 1 : 2;
    // Nothing on screen is guarded, whatever the operator's permissions.
    if (listaDeItensEstaVazia()) {
        cancelarTela(tela, false, false);
        return;
    }
    if (lancamentoSemFinanceiro()) {
        cancelarTela(tela, true, false);
        return;
    }
    if (possuiPermissao(turno.permissoes, permissao::CANCELAR_VENDA_OU_ITEM, QStringLiteral("V"))) {
        cdOperadorCancelamento = inteiroOuZero(turno.codigoOperador);
        cancelarTela(tela, true, abaVenda);
        return;
    }
    subirTelaSenhaParaLibercao(1);
    if (abaVenda && focoNoEditPreVenda && edtPrevendaC->isEnabled()) edtPrevendaC->setFocus();
}

void TPrincipal::subirTelaSenhaParaLibercao(int proposito) {
    const bool abaVenda = pgcNFC->currentWidget() == tsNFC;
    if (listaDeItensEstaVazia()) {
        cancelarTela(abaVenda ? 1 : 2, false, false);
        return;
    }
    vflagSenha = proposito;
    QPointer<TFrmCancelamentoVenda> tela;
    try {
        tela = new TFrmCancelamentoVenda(contextoLiberacao(), nullptr);
        tela->setWindowTitle(TFrmCancelamentoVenda::tituloDoProposito(proposito, abaVenda));
        tela->exec();
    } catch (...) {
        // The sale stays on screen as it was.
        principal_interno::avisarFalhaNaTela(QStringLiteral("A tela de liberação não pôde ser aberta; a venda segue "
                                                            "como estava."));
        delete tela.data();
        FrmCancelamentoVenda = nullptr;
    }
}

void TPrincipal::CancelaVendaCartaoComanda(int nrOrcamento) {
    if (!DModulo) return;
    try {
        // Abandoned while the comanda selection shows: its comanda is open again.
        const bool reabrirComanda = FrmVendaComanda && FrmVendaComanda->isVisible();
        if (liberarPrevendaDaComanda(DModulo->Conexao, nrOrcamento, reabrirComanda) == SituacaoLiberacao::EmDuvida) {
            QString texto = QStringLiteral("Não foi possível confirmar se a pré-venda %1 foi liberada: a conexão caiu "
                                           "na confirmação. Confira as comandas dela antes de vendê-las.")
                                .arg(nrOrcamento);
            // A merge of this till stays in its registry until a login finds
            // it sold, gone or undone: one not released is undone there.
            if (lerJuncoesPrevenda(caminhoMarcasPrevenda()).contains(nrOrcamento))
                texto += QStringLiteral(" Se não foi, a junção será desfeita no próximo login deste caixa.");
            ui::aviso(texto, QStringLiteral("Atenção"));
        }
    } catch (...) {
        // Rolled back; the comandas stay as they were.
        principal_interno::avisarFalhaNaTela(
            QStringLiteral("A pré-venda %1 não pôde ser liberada; as comandas continuam como estavam.")
                .arg(nrOrcamento));
    }
}

// --- the liberation-password screen's view ---------------------------------------------------------

IContextoLiberacao& TPrincipal::contextoLiberacao() {
    if (!contextoLiberacao_) contextoLiberacao_ = std::make_unique<ContextoLiberacao>(*this);
    return *contextoLiberacao_;
}

int TPrincipal::ContextoLiberacao::vflagSenha() const { return p_.vflagSenha; }
QString TPrincipal::ContextoLiberacao::nomeUsuarioLogado() const { return p_.nomeUsuarioLogado; }
bool TPrincipal::ContextoLiberacao::isNFC() const { return p_.pgcNFC->currentWidget() == p_.tsNFC; }
void TPrincipal::ContextoLiberacao::setCdOperadorCancelamento(int cdPessoa) { p_.cdOperadorCancelamento = cdPessoa; }
int TPrincipal::ContextoLiberacao::cdOperadorCancelamento() const { return p_.cdOperadorCancelamento; }
void TPrincipal::ContextoLiberacao::setLancamentoDeOS(bool valor) { p_.lancamentoDeOS = valor; }
QString TPrincipal::ContextoLiberacao::dataServidor() const { return p_.turno.dataServidor; }
TRegistroDeEventos& TPrincipal::ContextoLiberacao::registroDeEventos() { return p_.registroDeEventos; }

QString TPrincipal::ContextoLiberacao::textoDesconto() const { return p_.EdtDesconto->text(); }
void TPrincipal::ContextoLiberacao::setTextoDesconto(const QString& texto) { p_.EdtDesconto->setText(texto); }

void TPrincipal::ContextoLiberacao::aplicarPercentualDesconto(double percentual) {
    if (!p_.totaisNF) p_.totaisNF = TImpostosNF::Novo();
    p_.totaisNF->_pDesconto = percentual;
    TImpostosItem(p_.contextoItem()).recalcularPrecoUnitarioItens();
    p_.calcularTotaisNF(percentual);
}

Currency TPrincipal::ContextoLiberacao::valorDesconto() const {
    return p_.totaisNF ? p_.totaisNF->_vDesconto : Currency();
}

Currency TPrincipal::ContextoLiberacao::valorTotalProdutos() const {
    return p_.totaisNF ? p_.totaisNF->_vTotalProdutos : Currency();
}

QString TPrincipal::ContextoLiberacao::codigoDestinatario() const { return p_.dest ? p_.dest->_CODIGO : QString(); }
void TPrincipal::ContextoLiberacao::cancelarTela(int tela, bool fazerPergunta, bool nfcCanceladaNaTela) {
    p_.cancelarTela(tela, fazerPergunta, nfcCanceladaNaTela);
}

void TPrincipal::ContextoLiberacao::perguntarQualItemExcluir() { p_.perguntarQualItemExcluir(); }
void TPrincipal::ContextoLiberacao::pagarEmTransferencia() {
    // The release of a transfer goes on the open payment screen.
    if (!frmPagamento) return;
    frmPagamento->pagarEmTransferencia();
    frmPagamento->tratarBotoes();
}
void TPrincipal::ContextoLiberacao::alterarPrecoUnitarioNFCe() { p_.alterarPrecoUnitarioNFCe(); }
void TPrincipal::ContextoLiberacao::desbloquearcomanda() { p_.desbloquearcomanda(); }

bool TPrincipal::ContextoLiberacao::codigoVendaHabilitado() const { return p_.edtCodigoC->isEnabled(); }

void TPrincipal::ContextoLiberacao::focarCodigoVenda() {
    p_.edtCodigoC->selectAll();
    p_.edtCodigoC->setFocus();
}

void TPrincipal::ContextoLiberacao::focarCodigoNFe() { p_.colocarFocoNoCodigoNFE(true); }
