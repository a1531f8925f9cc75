// The closing road of the sale screen: F2 on both tabs, the loyalty prize and
// the customer's discounts that F2 applies, the payment screen, and the
// finalisation that stores the paid sale, prints its receipt, offers the
// duplicatas and resets the screen.
//
// A sale is stored once. The store (TGravacaoVenda) lives from the first
// attempt to the screen reset; once it has committed, nothing on this road
// stores the sale again, and a failure of a later step (receipt, duplicatas,
// reset) is told as such: the sale is saved.

#include "sale/screen/FrmPrincipalInterno.h"

#include "core/DataModulo.h"
#include "core/Funcoes.h"
#include "core/FuncoesConsulta.h"
#include "core/InicioTurno.h"
#include "core/NEGEmissor.h"
#include "core/PerfilInstalacao.h"
#include "core/TeclaEnter.h"
#include "customers/FrmNotaCidada.h"
#include "payment/ClassesPagamento.h"
#include "payment/FrmPagamento.h"
#include "platform/Excecao.h"
#include "platform/db/Query.h"
#include "platform/ui/Mensagem.h"
#include "platform/ui/PortaoDeEntrada.h"
#include "core/DOMTipoPremio.h"
#include "sale/store/GravacaoVenda.h"
#include "sale/store/MarcaDaVenda.h"
#include "sale/store/VendaGravadaNoLogin.h"
#include "fiscal/item/ImpostosItem.h"
#include "sale/screen/PosGravacaoVenda.h"
#include "fiscal/TotaisNF.h"
#include "platform/money/TextoDecimal.h"

#include <QDebug>
#include <QFile>
#include <QFileInfo>

#include <QComboBox>
#include <QLineEdit>
#include <QTabWidget>
#include <QToolTip>

#include <algorithm>
#include <optional>

using principal_interno::inteiroOuZero;

namespace {

// Index of "Complementar" in the recipient form's operation nature.
constexpr int NATUREZA_COMPLEMENTAR = 8;
// RGFrete: "Emitente" and "Sem frete".
constexpr int FRETE_EMITENTE = 0;
constexpr int FRETE_SEM_FRETE = 3;

ui::Resposta caixa(const ui::Mensagem& mensagem) {
    SemEnterComoTab semEnter;
    return ui::mostrar(mensagem);
}

void atencao(const QString& texto, ui::Icone icone = ui::Icone::Aviso) {
    caixa({texto, QStringLiteral("Atenção"), icone, ui::Botoes::Ok, ui::Resposta::Ok});
}

// A text that is no amount counts as 0.
Currency moedaOuZero(const QString& texto) { return Currency::deTexto(texto).value_or(Currency()); }

// Inside a catch: a step of F2 before the store failed (a discount, the
// payment screen). The payment screen goes, the failure is told, and the
// sale stays on screen for another F2.
void falhaAntesDoPagamento() {
    delete frmPagamento;
    QString motivo;
    try {
        throw;
    } catch (const std::exception& e) {
        motivo = QStringLiteral(" Motivo: ") + mensagemDe(e);
    } catch (...) {
    }
    atencao(QStringLiteral("Não foi possível concluir a venda.") + motivo, ui::Icone::Erro);
}

} // namespace

// --- the store ---------------------------------------------------------------------

bool TPrincipal::vendaJaGravada() const { return gravacaoVenda && gravacaoVenda->gravada; }

bool TPrincipal::limparVendaJaGravada() {
    if (!vendaJaGravada()) return false;
    atencao(QStringLiteral("O lançamento ") + numeroDaNota +
                QStringLiteral(" já foi gravado. A tela será limpa para a próxima venda."),
            ui::Icone::Informacao);
    cancelarTela(1, false, false);
    return true;
}

QString TPrincipal::numeroEmDuvida() const {
    if (gravacaoVenda && gravacaoVenda->lancamentoPendente()) return gravacaoVenda->lancamentoPendente()->numero;
    return lancamentoEmDuvidaDoLogin ? lancamentoEmDuvidaDoLogin->numero : QString();
}

void TPrincipal::instalarPortaoDeEntrada() {
    auto* portao = new ui::TPortaoDeEntrada(
        this, [this] { return !numeroEmDuvida().isEmpty(); }, [this] { recusarComLancamentoEmDuvida(); });
    for (QObject* porta : std::initializer_list<QObject*>{Confirmar1, Confirmar2, LblConfirmarC, lblConfirmarE, Sair1,
                                                          Sair2, lblSairC, lblSairE})
        portao->liberar(porta);
}

bool TPrincipal::recusarComLancamentoEmDuvida() {
    const QString numero = numeroEmDuvida();
    if (numero.isEmpty()) return false;
    atencao(mensagemConfirmacaoImpossivel(numero), ui::Icone::Erro);
    return true;
}

bool TPrincipal::concluirDuvidaDoLogin() {
    if (!lancamentoEmDuvidaDoLogin) return false;
    // The mark is looked up again; not stored, the sale comes back now.
    // Stored, its steps run and the operator is told by the look-up itself.
    if (!descartarEspelhoDeVendaGravada()) restaurarVendaPendente();
    return true;
}

bool TPrincipal::concluirGravacaoPendente() {
    // The last store's COMMIT went unanswered: its sale was paid and checked,
    // so F2 settles that store (and writes it only if it was not stored).
    if (!gravacaoVenda || !gravacaoVenda->confirmacaoPendente()) return false;
    iniciarfinalizacaoNFE(true);
    return true;
}

void TPrincipal::pagarEFinalizar(Currency valor) {
    // The same payment screen while the payment still fits the amount.
    if (!frmPagamento || (pagamentoComposto && pagamentoComposto->valor != valor)) {
        delete frmPagamento;
        frmPagamento = new TfrmPagamento(this, TValorVenda(valor),
                                         TDescontoNF(totaisNF ? totaisNF->_vDesconto : Currency()),
                                         isNFC ? TTipoNF::NFCe : TTipoNF::NFe);
    }
    frmPagamento->exec();
    // Cancelled: the screen goes, the discount it left on the items stays
    // with the sale; confirmed: the sale is finalised.
    if (!pagamentoComposto) {
        delete frmPagamento;
        guardarPercentualDoPagamento();
    } else if (pagamentoComposto->confirmado)
        iniciarfinalizacaoNFE(true);
}

void TPrincipal::montarVendaParaGravar(TVendaParaGravar& v) {
    // The discount's event waiting for the number (a release by a
    // supervisor, a grant within the operator's band) belongs to the
    // discount the sale is stored with. Undone since (0 % typed, the
    // subtotal or a surcharge as the new total, the lines that took it
    // cancelled), it names a discount the sale does not have: it goes.
    // A discount that stays is logged with its amount of this moment.
    if (!totaisNF || !(totaisNF->_vDesconto > Currency())) registroDeEventos.descartarEventoAdiado();
    v.listaDeItensNF = listaDeItensNF.get();
    v.listaDeItensCancelados = listaDeItensCancelados.get();
    v.listaDePrevendas = listaDePrevendas.get();
    v.listaDePedidos = listaDePedidos.get();
    v.listaDeDevCliente = listaDeDevCliente.get();
    v.dest = dest.get();
    v.totaisNF = totaisNF.get();
    v.hospitalar = hospitalar.get();
    v.pagamento = pagamentoComposto.get();

    v.dataServidor = turno.dataServidor;
    v.dataDoTurno = turno.dataServidor;
    v.codigoOperador = turno.codigoOperador;
    v.vTurno = vTurno;
    v.numeroDoCaixaECF = numeroDoCaixaECF;
    v.vEmpresa = vEmpresa;
    v.CNPJ_Emitente = CNPJ_Emitente;
    v.isNFC = isNFC;
    v.notaDeVenda = contextoItem().isNotaDeVenda();
    v.tipoLancamentoNFe = isNFC ? -1 : opcoesDocumento_.tipoLancamento;
    v.mostrarDescontoItemPrevenda = mostrarDescontoItemPrevenda;
    v.notaRestaurada = notaRestaurada;
    if (notaRestaurada) v.chaveAcessoNota = chaveAcessoNota;
    v.painel = usaSequenciaPainel(CNPJ_Emitente, emissoresSequenciaPainel());
    v.abreGaveta = gavetaDaVendaPaga(pgcNFC->currentWidget() == tsNFC,
                                     pagamentoComposto ? pagamentoComposto->valor : Currency(), vGaveta,
                                     modeloImpressora);
    v.semFinanceiro = lancamentoSemFinanceiro();
    v.custoFixoVariavel = getCustoFixoVariavel();
    v.cdOperadorCancelamento = QString::number(cdOperadorCancelamento);
    v.textoSubTotal = edtSubTotalC->text();
    v.listaDeProdutosCompostos = listaDeProdutosCompostos.get();
    v.listaDeMesas = listaDeMesas.get();
    // A term tender let through by the limit is compared again when stored.
    const TPagamentoComposto* p = pagamentoComposto.get();
    if (limiteDeCreditoConferido && p &&
        ((p->crediario && p->crediario->valor > Currency()) || (p->cheque && p->cheque->valor > Currency()))) {
        v.limiteDeCreditoAConferir = limiteDeCreditoConferido;
        v.limiteDeCreditoVisto = limiteDeCreditoVisto;
        v.saldoDevedorVisto = saldoDevedorVisto;
    }
    v.clienteSelecionado = clienteSelecionado.get();
    v.premioFidelidade = premioFidelidade.get();
    v.vBaixaAutomatica_Credito = vBaixaAutomatica_Credito;
    liquidacaoCredito = novaLiquidacaoCredito();
    v.liquidacaoCredito = liquidacaoCredito.get();
    v.UsaDulmDelivery = UsaDulmDelivery;
    if (statStbPrincipal && statStbPrincipal->quantidadeDePaineis() > 0)
        v.textoBarraDeStatus = statStbPrincipal->texto(0);
    v.textoDeServico = perfil.textoDeServico;
    v.servicoNosItens = perfil.servicoNosItens;
    v.quantidadeConvertidaDaPrevenda = perfil.quantidadeConvertidaDaPrevenda;
    v.prevendasSemBaixa = perfil.prevendasSemBaixa;
    // Before the transaction: it may ask the operator for rates.
    v.comissao = calcularComissaoItens();
}

// --- F2 of the sale tab --------------------------------------------------------------

void TPrincipal::confirmarVendaNFCe() {
    // A launch the login could not settle is settled first (its sale may be
    // stored; nothing is restored or stored until it is known).
    if (concluirDuvidaDoLogin()) return;
    // A store in doubt is settled first, whatever the list shows now (the
    // till is never stuck on it).
    if (concluirGravacaoPendente()) return;
    // 1.
    if (listaDeItensEstaVazia() || !dest) return;

    // A sale already committed (its reset did not finish) is never stored
    // again: the reset is tried once more.
    if (limparVendaJaGravada()) return;

    // 2. The business date stays the shift's (the date of its opening): a
    //    shift that crosses midnight keeps its rows together, and the store
    //    reads the server's date for the documents itself.

    // 3. The seller of the sale, on the installations that confirm it.
    if (perfil.confirmarVendedor) {
        NaoProcessaMsg();
        const int vendedor = inteiroOuZero(dest->_codigoVendedor);
        const bool sim = ui::mostrar({QStringLiteral("Confirma a venda para o vendedor: ") +
                                          buscarClientePeloCodigo(DModulo->Conexao, vendedor),
                                      QStringLiteral("Confirmação"), ui::Icone::Pergunta, ui::Botoes::SimNao,
                                      ui::Resposta::Sim}) == ui::Resposta::Sim;
        if (!sim) {
            if (!FrmNotaCidada) {
                ProcessaMsg();
                edtCodigoC->selectAll();
                edtCodigoC->setFocus();
                return;
            }
            FrmNotaCidada->cbbVendedor->setEnabled(true);
            for (QLineEdit* campo : {FrmNotaCidada->EdtCpfCnpj, FrmNotaCidada->EdtNome}) {
                campo->setEnabled(false);
                QPalette paleta = campo->palette();
                paleta.setColor(QPalette::Base, QToolTip::palette().color(QPalette::ToolTipBase));
                campo->setPalette(paleta);
            }
            FrmNotaCidada->exec();
        }
        ProcessaMsg();
    }

    // 4. The observation of a panel issuer's ticket.
    // TODO(lead): abrirObservacaoNFCe (TFrmObsNFCe) for usaSequenciaPainel issuers once the dialog exists.

    // 5.
    LblConfirmarC->setEnabled(false);
    try {
        // 6. The loyalty prize of a value (a product prize is paid as credit
        // by the payment screen).
        if (premioFidelidade && !premioFidelidade->produto() && totaisNF) {
            const QString tipo = premioFidelidade->tipo() ? premioFidelidade->tipo()->dsTipo().trimmed() : QString();
            const double valor = premioFidelidade->vlValor().paraDouble();
            auto aplicar = [this] {
                if (totaisNF->_pDesconto <= 0) return;
                for (TItemNF* item : *listaDeItensNF) item->_temDesconto = true;
                TImpostosItem(contextoItem()).recalcularPrecoUnitarioItens();
                calcularTotaisNF(totaisNF->_pDesconto);
            };
            if (tipo == QLatin1String("%")) {
                // The prize's percentage counts once, however often F2 is pressed.
                if (jaUsouDescontoFidelidade) totaisNF->_pDesconto -= valor;
                totaisNF->_pDesconto += valor;
                aplicar();
                jaUsouDescontoFidelidade = true;
            } else if (tipo == QLatin1String("R$")) {
                if (premioFidelidade->vlValor() > totaisNF->_vTotalNF) {
                    premioFidelidade.reset();
                    caixa({QStringLiteral("A premiação ficará para outra oportunidade."),
                           QStringLiteral("Desconto do premio maior que o total da venda."), ui::Icone::Informacao,
                           ui::Botoes::Ok, ui::Resposta::Ok});
                } else if (const Currency premio = premioFidelidade->vlValor().arredondada(2); premio > Currency()) {
                    const double totalNF = totaisNF->_vTotalNF.paraDouble();
                    const double totalProdutos = totaisNF->_vTotalProdutos.paraDouble();
                    // The share an earlier F2 already took.
                    const double jaAplicado = jaUsouDescontoFidelidade ? valor / totalProdutos * 100 : 0;
                    // The prize is an amount: the document's discount is what
                    // the sale had without it plus the prize to the cent. The
                    // percentage marks the lines and is shown and stored; the
                    // amount is what the lines are fixed to below (the lines
                    // discounted by the percentage alone miss it by their
                    // roundings: a prize of 16,195 gave 16,19, one of 0,005 a
                    // discount of 0,005 on a sale paid in full).
                    const Currency semOPremio =
                        std::max(totaisNF->_vDesconto - (jaUsouDescontoFidelidade ? premio : Currency()), Currency());
                    if (totaisNF->_pDesconto == 0)
                        totaisNF->_pDesconto = valor / totalNF * 100;
                    else
                        totaisNF->_pDesconto = (1 - (totalNF - valor) / totalProdutos) * 100 - jaAplicado;
                    aplicar();
                    if (totaisNF->_pDesconto > 0) totaisNF->_vDesconto = semOPremio + premio;
                    jaUsouDescontoFidelidade = true;
                }
            }
        }

        // 7.
        aplicarDescontoCadastroCliente();
        aplicarDescontoAVistaCliente();
        // The document discount to the cent on the lines, whatever was loaded
        // (a pre-sale's or an order's lines keep their own discounts within
        // a cent: the spread follows each line's discount).
        TTotaisNF(contextoItem()).fixarDescontoDoDocumento();

        // 8 and 9.
        pagarEFinalizar(totaisNF ? totaisNF->_vTotalNF : Currency());
    } catch (...) {
        falhaAntesDoPagamento();
    }

    // 10.
    LblConfirmarC->setEnabled(true);
}

// --- F2 of the NF-e tab ----------------------------------------------------------------

void TPrincipal::confirmarNFe() {
    if (concluirDuvidaDoLogin()) return;
    if (concluirGravacaoPendente()) return;
    // 1.
    if (listaDeItensEstaVazia() || !dest) return;

    if (limparVendaJaGravada()) return;

    // 2. A complementary note needs a value to complement.
    lerOpcoesDocumento();
    if (opcoesDocumento_.natureza == NATUREZA_COMPLEMENTAR) {
        const QList<QLineEdit*> campos{EdtValorIcms, EdtIcmsSub, edtvlSeguro, EdtOutrasDesp, EdtTotal};
        // Each field read as typed, on the exact decimal ("12.5" with the
        // point as the decimal mark too); what is no number counts as zero.
        const auto valor = [](const QLineEdit* campo) {
            const QString t = campo->text().trimmed();
            if (const std::optional<Currency> v = decimal::moedaDigitada(t)) return *v;
            return Currency::deTexto(t).value_or(Currency());
        };
        bool algumPositivo = false;
        for (QLineEdit* campo : campos) algumPositivo = algumPositivo || valor(campo) > Currency();
        if (algumPositivo) {
            for (int i = 0; i < 4; ++i) campos[i]->setText(formatarCampoNumerico(campos[i], 2, true));
            calcularNotaComplementarImposto();
        }
        Currency soma;
        for (QLineEdit* campo : campos) soma += valor(campo);
        if (soma.eZero()) {
            atencao(QStringLiteral(
                "Para enviar uma nota complementar, será necessário que pelo menos um dos campos a seguir estaja "
                "com valor maior que zero: Valor do ICMS, Valor do ICMS ST, Valor do Seguro, Valor da Despesa "
                "Acessória ou Valor Total da Nota."));
            return;
        }
    }

    // 3. The business date stays the shift's (as on the sale tab).
    lblConfirmarE->setEnabled(false);

    // 4. The hospital data (hospital installations).
    abrirDadosHospitalares();

    // 5.
    if (listaDePrevendaEstaVazia() && listaDePedidosEstaVazia()) ajustarDiferencaDescontoItens();
    // The document discount to the cent on the lines, as on the sale tab: the
    // lines stored add up to the note's total. Totals typed by hand
    // ("Editar") stay as typed.
    if (!CkbEditar->isChecked()) TTotaisNF(contextoItem()).fixarDescontoDoDocumento();

    // 6. The additional data: the road goes on only once they are confirmed.
    if (!abrirDadosAdicionais()) {
        lblConfirmarE->setEnabled(true);
        return;
    }

    if (lancamentoSemFinanceiro()) {
        // 7.
        iniciarfinalizacaoNFE(true);
    } else {
        // 8.
        try {
            Currency valor = totaisNF ? totaisNF->_vTotalNF : Currency();
            const int frete = opcoesDocumento_.tipoFrete;
            if (totaisNF && totaisNF->_vFrete > Currency() && pgcNFC->currentWidget() == tsNFE &&
                (frete == FRETE_EMITENTE || frete == FRETE_SEM_FRETE))
                valor = totaisNF->_vTotalNF - totaisNF->_vFrete;
            pagarEFinalizar(valor);
        } catch (...) {
            falhaAntesDoPagamento();
        }
    }

    // 9.
    lblConfirmarE->setEnabled(true);
}

// --- the customer's discounts ----------------------------------------------------------

void TPrincipal::aplicarDescontoCadastroCliente() {
    if (!perfil.descontoCadastroCliente || !dest || !totaisNF || !listaDeItensNF) return;
    if (dest->_CODIGO.trimmed() == QLatin1String("1") || totaisNF->_pDesconto != 0) return;
    // Only when no item was sold below its original price.
    if (totaisNF->_vTotalProdutos < getValorProdutosPrecoOriginal()) return;

    // On these installations the person's e-mail holds the customer's discount percentage.
    db::Query q(DModulo->Conexao);
    q.setSQL(QStringLiteral("Select dsEmail From pessoa {NOLOCK} Where cdpessoa = :COD_PESSOA"));
    q.param(QStringLiteral("COD_PESSOA"), inteiroOuZero(dest->_CODIGO));
    q.open();
    const Currency desconto = q.eof() ? Currency() : moedaOuZero(q.campo(QStringLiteral("dsEmail")).asString());
    q.close();
    if (desconto <= Currency()) return;

    TImpostosNF& t = *totaisNF;
    t._pDesconto = desconto.paraDouble();
    t._vDesconto = Currency::produtoArredondado(desconto, t._vTotalProdutos, 100, 2);
    if (!pagamentoComposto) pagamentoComposto = std::make_unique<TPagamentoComposto>(&DModulo->Conexao);
    pagamentoComposto->valorDesconto = t._vDesconto;
    t._vTotalNF = t._vTotalProdutos - t._vDesconto;
    TImpostosItem impostos(contextoItem());
    for (TItemNF* item : *listaDeItensNF) {
        item->_temDesconto = true;
        impostos.recalcularTodosTributos(*item);
    }
}

void TPrincipal::aplicarDescontoAVistaCliente() {
    if (!vDescontoCliente || !dest || !totaisNF || !listaDeItensNF || totaisNF->_pDesconto != 0) return;
    // Without pre-sales, or with a comanda among them.
    if (!listaDePrevendaEstaVazia()) {
        bool comanda = false;
        for (const TPrevenda* p : *listaDePrevendas) comanda = comanda || p->_isComanda;
        if (!comanda) return;
    }
    if (!contextoItem().isNotaDeVenda()) return;

    db::Query q(DModulo->Conexao);
    q.setSQL(QStringLiteral(
        "Select COALESCE(vldescVista, 0) as desconto From Cliente {NOLOCK} Where cdPessoa = :COD_PESSOA"));
    q.param(QStringLiteral("COD_PESSOA"), inteiroOuZero(dest->_CODIGO));
    q.open();
    const Currency desconto = q.eof() ? Currency() : q.campo(QStringLiteral("desconto")).asCurrency();
    q.close();
    if (desconto <= Currency()) return;

    totaisNF->_pDesconto = desconto.paraDouble();
    TImpostosItem impostos(contextoItem());
    for (TItemNF* item : *listaDeItensNF) impostos.recalcularTodosTributos(*item);
    calcularTotaisNF(desconto.paraDouble());
    // The one gate every discount passes before it is stored, whatever road
    // brought it (the sale tab, the payment screen's F3 and F4, the prize,
    // the customer's discounts, a pre-sale, a comanda or an order): the lines
    // stored, their tax bases and the receipt add up to the total.
    TTotaisNF(contextoItem()).fixarDescontoDoDocumento();
    if (pgcNFC->currentWidget() == tsNFC && totaisNF)
        edtSubTotalC->setText(QStringLiteral("R$ ") + decimal::formatarMoeda(totaisNF->_vTotalNF));
}

// --- finalisation --------------------------------------------------------------------------

bool TPrincipal::iniciarfinalizacaoNFE(bool /*enviarDanfPorEmail*/) {
    // A store whose COMMIT went unanswered passed these checks already (and
    // may have invoiced its pre-sales).
    const bool pendente = gravacaoVenda && gravacaoVenda->confirmacaoPendente();
    // 1.
    if (!pendente && !dest) {
        atencao(QStringLiteral("Por favor selecione um cliente."), ui::Icone::Erro);
        return false;
    }
    // 2. A pre-sale another till has invoiced meanwhile.
    if (!pendente && listaDePrevendas) {
        for (const TPrevenda* p : *listaDePrevendas) {
            if (TNEGEmissor::prevendaJaFoiTransformada(p->_numero)) {
                atencao(QStringLiteral("A pré-venda de número: ") + p->_numero +
                        QStringLiteral(", já fora faturada anteriormente."));
                return false;
            }
        }
    }

    // 3.
    if (!pendente && (!totaisNF || totaisNF->_vTotalProdutos <= Currency() || totaisNF->_vTotalNF <= Currency())) {
        atencao(QStringLiteral("Existe algum problema nesse lançamento, por vafor cancele e refaça."));
        return true;
    }

    try {
        if (!gravacaoVenda) gravacaoVenda = std::make_shared<TGravacaoVenda>(DModulo->Conexao, &registroDeEventos);
        if (!gravacaoVenda->gravada) {
            TVendaParaGravar venda;
            montarVendaParaGravar(venda);
            // The mirror is marked with the launch right before the commit:
            // from the commit on, a stop never brings this sale back.
            gravacaoVenda->antesDaConfirmacao = [this](const TLancamentoReservado& lancamento) {
                marcarEspelhoComoGravado(lancamento);
            };
            // Written before the counter's lock as it will most often read
            // at the commit, where it is then not written again.
            gravacaoVenda->antesDoContador = [this](const TMarcaVendaGravada& previsto) {
                gravarMarcaDaVenda(previsto);
            };
            gravacaoVenda->semRespostaDoCommit = [this](const TMarcaVendaGravada& marca) { gravarMarcaDaVenda(marca); };
            // A failure was told by the store: the sale, the payment and the
            // mirror stay for another F2. The mark of a store that did not
            // commit goes; the mark of a COMMIT in doubt stays, so that a
            // restart settles it before anything is restored.
            if (!gravacaoVenda->salvarNotaFiscal_Fase2(venda, QStringLiteral("N"))) {
                if (!gravacaoVenda->confirmacaoPendente()) apagarMarcaVendaGravada(caminhoEspelhoGravado());
                return true;
            }
            numeroDaNota = gravacaoVenda->numeroDaNota;
            statusLancto = gravacaoVenda->statusLancto;
            sequenciaPainel = gravacaoVenda->sequenciaPainel;
        }
    } catch (const std::exception& e) {
        // Before the store: nothing was written. A COMMIT in doubt stays so
        // (the sale's values could not even be gathered to settle it).
        if (pendente) {
            qWarning().noquote() << mensagemDe(e);
            atencao(mensagemConfirmacaoImpossivel(numeroEmDuvida()), ui::Icone::Erro);
            return true;
        }
        atencao(QStringLiteral("Não foi possível gravar o lançamento. Motivo: ") + mensagemDe(e), ui::Icone::Erro);
        return true;
    }

    // The sale is stored: from here a failure never undoes nor repeats it.
    const QString numero = numeroDaNota;
    auto depoisDaGravacao = [&numero](const QString& passo, auto&& executar) {
        try {
            executar();
        } catch (const std::exception& e) {
            atencao(QStringLiteral("O lançamento ") + numero + QStringLiteral(" foi gravado, mas ") + passo +
                    QStringLiteral(" falhou. Motivo: ") + mensagemDe(e));
        } catch (...) {
            atencao(QStringLiteral("O lançamento ") + numero + QStringLiteral(" foi gravado, mas ") + passo +
                    QStringLiteral(" falhou."));
        }
    };
    // The mirror goes first: the receipt, the drawer and the questions below
    // may take long, and the sale must not come back at the next login. The
    // sale's mark stays until the turnstile, the order and the panel ticket
    // are done: a stop among them is settled by the next login, which finds
    // the sale stored, runs nothing again and names the ticket's number.
    // (The items' file kept open for appending opens its file anew when the
    // name holds another one or none.) Steps the store could not claim would
    // be run again by that login: the mark then goes now.
    depoisDaGravacao(QStringLiteral("a remoção do espelho da venda"), [this] {
        for (const QString& caminho : {caminhoEspelhoItens(), caminhoEspelhoDestinatario()})
            if (QFileInfo::exists(caminho) && !QFile::remove(caminho))
                qWarning().noquote() << "Não foi possível apagar" << caminho;
        if (!gravacaoVenda->passosReservados) apagarEspelhos();
    });
    // The customers of the finished comandas leave now, never before the commit.
    liberarComandasDaVendaNaCatraca();
    depoisDaGravacao(QStringLiteral("a impressão do pedido"), [this] { imprimirPedidoVenda(*this); });
    // The drawer of the paid sale, the last step its mark keeps: marked as
    // being pulsed first (a stop during the pulse is told as a drawer that
    // may not have opened; one before it, the next login opens).
    depoisDaGravacao(QStringLiteral("a abertura da gaveta"), [this] {
        try {
            const QString caminho = caminhoEspelhoGravado();
            std::optional<TMarcaVendaGravada> marca = lerArquivoMarcaVendaGravada(caminho);
            if (marca && marca->gaveta == TMarcaVendaGravada::Gaveta::PorAbrir) {
                marca->gaveta = TMarcaVendaGravada::Gaveta::Pulsando;
                gravarMarcaDaVenda(*marca);
            }
        } catch (const std::exception& e) {
            // The pulse goes all the same: the mark only tells a later login.
            qWarning().noquote() << "Marca da venda não regravada antes da gaveta:" << mensagemDe(e);
        }
        abrirGavetaVendaPaga();
    });
    // The mark goes with the mirror files gone (one left behind keeps it).
    depoisDaGravacao(QStringLiteral("a remoção da marca da venda"), [this] { apagarEspelhos(); });
    depoisDaGravacao(QStringLiteral("o relatório de duplicatas"), [this] {
        if (!pagamentoComposto || pagamentoComposto->crediario->valor <= Currency() ||
            imprimirPromissoria != QLatin1String("S"))
            return;
        if (caixa({QStringLiteral("Deseja imprimir a(s) duplicata(s) deste(s) lançamento a prazo?"),
                   QStringLiteral("Confirmação"), ui::Icone::Pergunta, ui::Botoes::SimNao, ui::Resposta::Sim}) ==
            ui::Resposta::Sim)
            mostrarRelatorioDuplicatas(inteiroOuZero(dest->_CODIGO), numeroDaNota, statusLancto);
    });
    depoisDaGravacao(QStringLiteral("a limpeza da tela"), [this] { cancelarTela(1, false, false); });
    return true;
}
