// The comandas on the sale screen: F6's selection (and join) of a table's
// comandas, their release at the turnstile after a stored sale and by
// Ctrl+F12, the loaded-launches view (Ctrl+F11) and the next number.

#include "sale/screen/FrmPrincipalInterno.h"

#include "core/DataModulo.h"
#include "core/Funcoes.h"
#include "core/Permissoes.h"
#include "core/TeclaEnter.h"
#include "platform/Excecao.h"
#include "platform/db/OperacaoUnica.h"
#include "platform/db/Query.h"
#include "platform/ui/Mensagem.h"
#include "devices/CatracaHenry.h"
#include "printing/ComprovantesA4.h"
#include "sale/items/NumeroDigitado.h"
#include "sale/store/ComandaJuncao.h"
#include "sale/dialogs/FrmConsultaListas.h"
#include "sale/dialogs/FrmVendaComanda.h"
#include "sale/store/GravacaoVenda.h"
#include "sale/store/MarcasPrevenda.h"
#include "sale/screen/PosGravacaoVenda.h"
#include "sale/store/RotinasVenda.h"

#include <QDebug>
#include <QLineEdit>
#include <QPointer>
#include <QTabWidget>

using principal_interno::inteiroOuZero;

namespace {

// A box with Enter as Tab off around it.
void avisar(const QString& texto, ui::Icone icone) {
    // The state is read before the hook goes off, so a caller that already had it off finds it
    // still off after the box; switching it on without asking would change how Enter behaves in
    // that caller.
    const bool ligado = processaMsgAtivo();
    NaoProcessaMsg();
    ui::mostrar({texto, QStringLiteral("Atenção"), icone, ui::Botoes::Ok, ui::Resposta::Ok});
    if (ligado) ProcessaMsg();
}

} // namespace

// --- F6 --------------------------------------------------------------------------------------

void TPrincipal::abrirVendaComanda() {
    vendaComCamanda = true;
    // The answer is "0" when the operator chose nothing or the dialog failed to open. It converts
    // without error, so the n > 0 test is what turns that case away, and the method goes straight
    // to the focus step at its end.
    const QString numero = mostrarSelecaoComandas();
    bool ok = false;
    const int n = numero.toInt(&ok);
    if (ok && n > 0) {
        try {
            // A pre-sale the import refused is not there (it told why) and
            // its number is not left in the field.
            if (TPrevenda* prevenda = TPrevenda::retornarPrevenda(numero, listaDePrevendas.get())) {
                edtPrevendaC->setText(numero);
                prevenda->_isComanda = true;
                // The mirror names the sale a comanda sale (and its tables):
                // a stop before the store brings it back as one.
                try {
                    // This has its own try because the pre-sale is already in the sale by now. A
                    // mirror that can't be written is only logged; without the inner catch it
                    // would reach the outer one, which cancels the whole screen.
                    preencherEspelhoNFDestinatario();
                } catch (const std::exception& e) {
                    qWarning().noquote() << "Espelho do destinatário não regravado:" << mensagemDe(e);
                }
            } else {
                edtPrevendaC->clear();
            }
        } catch (const std::exception&) {
            principal_interno::avisarFalhaNaTela(
                QStringLiteral("A pré-venda %1 da comanda não pôde ser carregada.").arg(numero));
            cancelarTela(1, false, false);
        }
    }
    if (edtCodigoC->isEnabled()) edtCodigoC->setFocus();
}

// Runs the selection dialog and returns the chosen pre-sale number as text. The dialog doesn't
// touch the sale itself: it gets the screen's settings and a set of callbacks, which run against
// this screen while the dialog is open. The callbacks capture this, and the dialog holding them is
// deleted before the method returns.
QString TPrincipal::mostrarSelecaoComandas() {
    TContextoVendaComanda contexto;
    contexto.conexao = DModulo ? &DModulo->Conexao : nullptr;
    contexto.verificarEmUso = vPreVendaEmUso || vConferencia;
    contexto.dono = donoDasMarcas();
    contexto.comandaComoDigitada = perfil.comandaComoDigitada;
    contexto.dataServidor = [this] { return PegaDatabanco().date(); };
    contexto.adicionarMesas = [this](const QList<int>& mesas) {
        // The list is created by the first selection that brings tables. Later selections append
        // to it, so tables chosen earlier in the same sale are kept.
        if (!listaDeMesas) listaDeMesas = std::make_unique<QList<int>>();
        *listaDeMesas << mesas;
    };
    contexto.carregarPrevenda = [this](int nrOrcamento) { carregarPrevendaDaComanda(nrOrcamento); };
    contexto.juntadas = [this](int nrOrcamento) { registrarJuncaoPropria(nrOrcamento); };
    contexto.juntando = [this](const db::Operacao& op) {
        // No merge without its record: a throw here rolls it back.
        acrescentarJuncaoEmCurso(caminhoMarcasPrevenda(), op.texto());
        // Set only once the record has been written. If the write throws, the member keeps its
        // former value and does not name a merge that was rolled back.
        juncaoEmCurso_ = op.texto();
    };

    const bool ligado = processaMsgAtivo();
    int numero = 0;
    // The QPointer turns null if the dialog is destroyed while exec() runs, so the read of
    // vNrOrcamento is guarded and the delete below becomes a harmless delete of null.
    QPointer<TFrmVendaComanda> dialogo;
    try {
        dialogo = new TFrmVendaComanda(std::move(contexto), this);
        dialogo->exec();
        if (dialogo) numero = dialogo->vNrOrcamento;
    } catch (...) {
        principal_interno::avisarFalhaNaTela(QStringLiteral("A seleção de comandas não pôde ser aberta."));
    }
    delete dialogo.data();
    // Cleared together with the dialog, so that the pointer can't outlive the form it named.
    FrmVendaComanda = nullptr;
    // Both directions are restored here, unlike around the message boxes: whatever the dialog did
    // with the hook, the caller gets back the state it had.
    if (ligado)
        ProcessaMsg();
    else
        NaoProcessaMsg();
    return QString::number(numero);
}

// Handed to the selection dialog as its carregarPrevenda callback. It types the number into the
// pre-sale field and runs that field's exit, the same path as a number entered by hand. When the
// exit returns false, a merge made for this number is undone.
void TPrincipal::carregarPrevendaDaComanda(int nrOrcamento) {
    // Zero or less means there is no pre-sale to load: the field and merges stay untouched and
    // only the focus moves.
    if (nrOrcamento <= 0) {
        if (edtCodigoC->isEnabled()) edtCodigoC->setFocus();
        return;
    }
    edtPrevendaC->setText(QString::number(nrOrcamento));
    if (exitPrevenda()) return;
    // Comandas merged for this sale are not left finished with nothing
    // sold: the merge is undone and the comandas are open on their tables.
    try {
        // The order matters: the local record of the merge is dropped only after the database has
        // undone it. If desfazer throws, the handlers below decide whether the record may go.
        const QList<int> devolvidas = TJuncaoComandas::desfazer(DModulo->Conexao, nrOrcamento, donoDasMarcas());
        esquecerJuncaoPropria(nrOrcamento);
        // An empty list means no comanda was reopened, so there is nothing to tell the operator.
        if (devolvidas.isEmpty()) return;
        QStringList nomes;
        for (int c : devolvidas) nomes << QString::number(c);
        avisar(QStringLiteral("As comandas %1 não foram lançadas na venda e continuam abertas.")
                   .arg(nomes.join(QStringLiteral(", "))),
               ui::Icone::Informacao);
    } catch (const ErroJuncaoJaDesfeita& e) {
        esquecerJuncaoPropria(nrOrcamento);   // undone by another till: nothing left of it
        avisar(e.mensagem(), ui::Icone::Informacao);
    } catch (const ErroJuncaoEmDuvida& e) {
        avisar(e.mensagem(), ui::Icone::Aviso);   // not known: said as it is, kept for the next login
    } catch (const std::exception& e) {
        // The record of the merge is not dropped on this path. The error text is filled in last,
        // so a percent sign inside it is not taken for a placeholder.
        avisar(QStringLiteral("A junção das comandas (pré-venda %1) não pôde ser desfeita. Motivo: %2")
                   .arg(nrOrcamento)
                   .arg(mensagemDe(e)),
               ui::Icone::Erro);
    }
}

// --- the turnstile ----------------------------------------------------------------------------

void TPrincipal::DesbloquearComandacatraca1Click() {
    // An operator with the permission releases the comanda directly. Anyone else gets the release
    // form instead, and this method does not call desbloquearcomanda() after that form closes.
    if (possuiPermissao(turno.permissoes, permissao::DESBLOQUEAR_COMANDA_CATRACA, QStringLiteral("V"))) {
        desbloquearcomanda();
        return;
    }
    vflagSenha = 12;
    QPointer<TFrmCancelamentoVenda> tela;
    try {
        tela = new TFrmCancelamentoVenda(contextoLiberacao(), nullptr);
        tela->setWindowTitle(QStringLiteral("Liberar saída pela catraca"));
        tela->exec();
    } catch (...) {
        principal_interno::avisarFalhaNaTela(QStringLiteral("A liberação da saída pela catraca não pôde ser aberta."));
    }
    // The form was created without a parent, so this delete is what destroys it.
    delete tela.data();
    FrmCancelamentoVenda = nullptr;
}

void TPrincipal::desbloquearcomanda() {
    const bool ligado = processaMsgAtivo();
    NaoProcessaMsg();
    // A guard object, because the method has several exits: its destructor turns the hook back on
    // at each return and also when an exception leaves the method, but only if it was on at entry.
    struct Religar {
        bool ligado;
        ~Religar() {
            if (ligado) ProcessaMsg();
        }
    } religar{ligado};
    // Checked before the question, so the operator isn't asked for a number that could not be sent
    // anywhere. A path of blanks counts as none.
    if (turno.caminhoXMLCatraca.trimmed().isEmpty()) {
        ui::mostrar({QStringLiteral("Não existe catraca configurada no sistema."), QStringLiteral("Aviso"),
                     ui::Icone::Aviso, ui::Botoes::Ok, ui::Resposta::Ok},
                    this);
        return;
    }
    // An answer that is not a comanda's number is told and asked again;
    // Cancel or a blank answer release nothing.
    const std::optional<int> comanda =
        perguntarNumero(QStringLiteral("Liberação de comanda para saída pela catraca."),
                        QStringLiteral("Número da comanda:"), QStringLiteral("um número de comanda"), this);
    if (!comanda) return;
    CatracaHenrry catraca;
    // The confirmation below is reached only if this call returns; an exception skips it and goes
    // to the caller.
    catraca.liberarComanda(*comanda, turno.caminhoXMLCatraca);
    ui::mostrar({QStringLiteral("Saída liberada."), QStringLiteral("Aviso"), ui::Icone::Informacao, ui::Botoes::Ok,
                 ui::Resposta::Ok},
                this);
}

// Does nothing unless the sale was stored and still has comandas waiting for release.
void TPrincipal::liberarComandasDaVendaNaCatraca() {
    if (!gravacaoVenda || !gravacaoVenda->gravada || gravacaoVenda->comandasParaLiberar.isEmpty()) return;
    // The sale is already stored, so a turnstile failure is told and goes no further. The list is
    // emptied after a failure too, so a repeated finish does not try these comandas again.
    try {
        CatracaHenrry catraca;
        liberarComandasNaCatraca(gravacaoVenda->comandasParaLiberar, turno.caminhoXMLCatraca, catraca);
    } catch (const std::exception& e) {
        const bool ligado = processaMsgAtivo();
        NaoProcessaMsg();
        ui::mostrar({QStringLiteral("A venda foi gravada, mas a liberação na catraca falhou. Motivo: ") + mensagemDe(e),
                     QStringLiteral("Atenção"), ui::Icone::Aviso, ui::Botoes::Ok, ui::Resposta::Ok},
                    this);
        if (ligado) ProcessaMsg();
    }
    // Released once: a repeated finish of the same sale writes nothing again.
    gravacaoVenda->comandasParaLiberar.clear();
}

// --- Ctrl+F11 ---------------------------------------------------------------------------------

void TPrincipal::mostrarConteudoListas() {
    TConteudoListas conteudo;
    conteudo.temDestinatario = dest != nullptr;
    if (dest) {
        conteudo.codigoDestinatario = dest->_CODIGO;
        conteudo.nomeDestinatario = dest->_xNome;
    }
    if (isNFC) {
        conteudo.tipoDocumento = QStringLiteral("NFC-e");
    } else {
        // The options are read again from the screen first, so the document type shown follows
        // what is selected now.
        lerOpcoesDocumento();
        const int tipo = opcoesDocumento_.tipoLancamento;
        // Types 3 and 5 are shown as a service note; the others are shown as NF-e followed by the
        // operation name for the current natureza.
        conteudo.tipoDocumento = tipo == 3 || tipo == 5
                                     ? QStringLiteral("NFS-e ")
                                     : QStringLiteral("NF-e ") + getTipoOperacao(false, false, false,
                                                                                  opcoesDocumento_.natureza);
    }
    conteudo.xmlImportado = notaRestaurada;
    conteudo.vEmpresa = vEmpresa;
    conteudo.idTokenCSC = turno.idTokenCSC;
    // The dialog is told only whether a token is configured, not the token itself.
    conteudo.cscConfigurado = !turno.tokenCSC.isEmpty();
    // The lists stay owned by the screen and are lent as raw pointers for the time the dialog is
    // open. A list not yet created arrives as null.
    conteudo.prevendas = listaDePrevendas.get();
    conteudo.pedidos = listaDePedidos.get();
    conteudo.cupons = listaDeCupons.get();
    conteudo.devolucoes = listaDeDevCliente.get();
    conteudo.referenciados = listaDeReferenciamento.get();

    QPointer<TFrmConsultaListas> dialogo;
    try {
        dialogo = new TFrmConsultaListas(conteudo, this);
        dialogo->exec();
    } catch (...) {
        principal_interno::avisarFalhaNaTela(QStringLiteral("A consulta dos documentos da venda não pôde ser aberta."));
    }
    delete dialogo.data();
    FrmConsultaListas = nullptr;
}

// --- the next number --------------------------------------------------------------------------

void TPrincipal::mostrarProximoPedido() {
    QString numero;
    // Captures numero by reference, so the box shows what it holds at the moment of the call: the
    // number, or nothing if the query failed or found no row.
    auto mostrar = [&] {
        const bool ligado = processaMsgAtivo();
        NaoProcessaMsg();
        ui::mostrar({QStringLiteral("Próximo Pedido: ") + numero, QStringLiteral("Informação"), ui::Icone::Informacao,
                     ui::Botoes::Ok, ui::Resposta::Ok},
                    this);
        if (ligado) ProcessaMsg();
    };
    try {
        db::Query q(DModulo->Conexao);
        // This only reads the counter and reserves nothing, so another sale may take the number
        // first. A null counter gives 1: null + 1 is null, and COALESCE falls back to 1.
        q.setSQL(QStringLiteral("Select COALESCE(nrPedidos + 1, 1) as Lancto From Sequencial {NOLOCK} Where cdCodigo = 1"));
        q.open();
        // Padded with zeros to seven digits: a counter of 41 gives 42, shown as 0000042. A longer
        // number is not cut.
        if (!q.eof()) numero = QStringLiteral("%1").arg(q.campo(QStringLiteral("Lancto")).asLargeInt(), 7, 10, QLatin1Char('0'));
    } catch (...) {
        // The box comes all the same; the failure then reaches the error box.
        mostrar();
        throw;
    }
    mostrar();
}

QString TPrincipal::getApelidoCliente(const QString& codigo) {
    return lerApelidoCliente(DModulo->Conexao, inteiroOuZero(codigo));
}
