// The door of the settlement of instalments from the till: the shift's
// values and the installation's switches for the form.

#include "core/DataModulo.h"
#include "core/Permissoes.h"
#include "customers/FrmReceberParcial.h"
#include "customers/PosBaixaTelas.h"
#include "sale/screen/FrmPrincipal.h"

TContextoBaixa contextoBaixaDoCaixa() {
    TContextoBaixa c;
    c.conexao = &DModulo->Conexao;
    if (Principal) {
        c.permissoes = &Principal->turno.permissoes;
        c.registro = &Principal->registroDeEventos;
        c.nomeUsuarioLogado = Principal->nomeUsuarioLogado;
        c.codigoOperador = Principal->turno.codigoOperador;
        c.turno = Principal->vTurno.trimmed().toInt();
        c.caixa = Principal->numeroDoCaixaECF.trimmed().toInt();
        try {
            c.dataNegocio = Principal->PegaDatabanco().date();
        } catch (const std::exception&) {
            c.dataNegocio = QDate::currentDate();
        }
        c.baixaAutomaticaCredito = Principal->vBaixaAutomatica_Credito;
        c.modeloImpressora = Principal->modeloImpressora;
        if (Principal->statStbPrincipal && Principal->statStbPrincipal->quantidadeDePaineis() > 0)
            c.textoBarraDeStatus = Principal->statStbPrincipal->texto(0);
        c.valorBruto = Principal->perfil.baixaComValorBruto;
        c.creditoSemConferencia = Principal->perfil.creditoSemConferencia;
        c.descontoContasAReceber = Principal->perfil.descontoContasAReceber;
    }
    return c;
}

void abrirBaixaDeCrediario(QWidget* pai) {
    if (!Principal ||
        verificarAcesso(Principal->turno.permissoes, QStringLiteral("26"), QStringLiteral("B")) != u"S")
        return;
    TContextoBaixa contexto = contextoBaixaDoCaixa();
    // After the store: the receipt on the till's printer, the card
    // receivable and the interest form.
    TPosBaixaTelas depois(*contexto.conexao, Principal->impressaoComprovantes(), contexto.dataNegocio,
                          contexto.codigoOperador);
    depois.reciboSemLogo = Principal->perfil.reciboA4SemLogo;
    depois.reciboSegundaVia = Principal->perfil.reciboBaixaSegundaVia;
    contexto.posBaixa = &depois;
    TFrmReceberParcial form(std::move(contexto), pai);
    form.exec();
}
