// The door of the settlement of instalments from the till: the shift's
// values and the installation's switches for the form.

#include "core/DataModulo.h"
#include "core/Permissoes.h"
#include "customers/FrmReceberParcial.h"
#include "customers/PosBaixaTelas.h"
#include "customers/TelaVendaClientes.h"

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

void abrirBaixaDeCrediario(QWidget* pai) {
    ITelaVendaClientes* tela = telaVendaClientes();
    if (!tela || verificarAcesso(tela->turnoDoCaixa().permissoes, QStringLiteral("26"), QStringLiteral("B")) != u"S")
        return;
    TContextoBaixa contexto = contextoBaixaDoCaixa();
    // After the store: the receipt on the till's printer, the card
    // receivable and the interest form.
    TPosBaixaTelas depois(*contexto.conexao, tela->impressaoComprovantes(), contexto.dataNegocio,
                          contexto.codigoOperador);
    depois.reciboSemLogo = tela->perfilDoTurno().reciboA4SemLogo;
    depois.reciboSegundaVia = tela->perfilDoTurno().reciboBaixaSegundaVia;
    contexto.posBaixa = &depois;
    TFrmReceberParcial form(std::move(contexto), pai);
    form.exec();
}
