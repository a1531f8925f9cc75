// The door of the settlement of instalments from the till: the shift's
// values and the installation's switches for the form.

#include "core/DataModulo.h"
#include "core/Permissoes.h"
#include "customers/FrmReceberParcial.h"
#include "customers/PosBaixaTelas.h"
#include "customers/TelaVendaClientes.h"

#include <QFileInfo>

TContextoBaixa contextoBaixaDoCaixa() {
    TContextoBaixa c;
    c.conexao = &DModulo->Conexao;
    if (ITelaVendaClientes* tela = telaVendaClientes()) {
        const TConfiguracoesPrincipal& cfg = tela->configuracoesDoTurno();
        const PerfilInstalacao& perfil = tela->perfilDoTurno();
        c.permissoes = &tela->turnoDoCaixa().permissoes;
        c.registro = &tela->registroDeEventos();
        c.nomeUsuarioLogado = cfg.nomeUsuarioLogado;
        c.codigoOperador = tela->turnoDoCaixa().codigoOperador;
        c.turno = cfg.vTurno.trimmed().toInt();
        c.caixa = cfg.numeroDoCaixaECF.trimmed().toInt();
        try {
            c.dataNegocio = tela->dataDoNegocio().date();
        } catch (const std::exception&) {
            c.dataNegocio = QDate::currentDate();
        }
        c.baixaAutomaticaCredito = cfg.vBaixaAutomatica_Credito;
        c.modeloImpressora = cfg.modeloImpressora;
        c.textoBarraDeStatus = tela->textoBarraDeStatus();
        c.valorBruto = perfil.baixaComValorBruto;
        c.creditoSemConferencia = perfil.creditoSemConferencia;
        c.descontoContasAReceber = perfil.descontoContasAReceber;
    }
    return c;
}

namespace {

// The form on the shift's context with what follows its store on the till's
// printer and screens; `sozinho`: built only to finish what a settlement
// left in its file (its constructor does), never shown.
void comAFormaDoCaixa(ITelaVendaClientes& tela, QWidget* pai, bool sozinho) {
    TContextoBaixa contexto = contextoBaixaDoCaixa();
    if (sozinho &&
        !QFileInfo::exists(arquivoDePendencia(contexto.pastaDoCaixa, TFrmReceberParcial::nomeArquivoEmDuvida())))
        return;
    // After the store: the receipt on the till's printer, the card
    // receivable and the interest form.
    TPosBaixaTelas depois(*contexto.conexao, tela.impressaoComprovantes(), contexto.dataNegocio,
                          contexto.codigoOperador);
    depois.reciboSemLogo = tela.perfilDoTurno().reciboA4SemLogo;
    depois.reciboSegundaVia = tela.perfilDoTurno().reciboBaixaSegundaVia;
    contexto.posBaixa = &depois;
    TFrmReceberParcial form(std::move(contexto), pai);
    if (!sozinho) form.exec();
}

} // namespace

void abrirBaixaDeCrediario(QWidget* pai) {
    ITelaVendaClientes* tela = telaVendaClientes();
    if (!tela || verificarAcesso(tela->turnoDoCaixa().permissoes, QStringLiteral("26"), QStringLiteral("B")) != u"S")
        return;
    comAFormaDoCaixa(*tela, pai, false);
}

void retomarBaixaPendente(QWidget* pai) {
    if (ITelaVendaClientes* tela = telaVendaClientes()) comAFormaDoCaixa(*tela, pai, true);
}
