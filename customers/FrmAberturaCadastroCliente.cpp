// The door of the customer register from the till: the shift's values and
// the installation's switches for the form.

#include "core/DataModulo.h"
#include "customers/CdCliente.h"
#include "sale/screen/FrmPrincipal.h"

TContextoCadastroCliente contextoCadastroClienteDoCaixa() {
    TContextoCadastroCliente c;
    c.conexao = &DModulo->Conexao;
    if (Principal) {
        c.permissoes = &Principal->turno.permissoes;
        c.codigoOperador = Principal->turno.codigoOperador;
        try {
            c.dataNegocio = Principal->PegaDatabanco().date();
        } catch (const std::exception&) {
            c.dataNegocio = QDate::currentDate();
        }
        c.cep.proxyHost = Principal->turno.proxyNFe;
        c.cep.proxyUsuario = Principal->turno.proxyUsuario;
        c.cep.proxySenha = Principal->turno.proxySenha;
        c.contratos = Principal->perfil.contratosDeClientes;
        c.descontoContasAReceber = Principal->perfil.descontoContasAReceber;
        c.matrizDoCliente = Principal->perfil.matrizDoCliente;
        c.descontoCliente = Principal->vDescontoCliente;
        c.simplesNacional = Principal->vTipoEmpresa.trimmed().toUpper() == QLatin1String("S");
        c.limiteCredito = Principal->vLimiteCredito;
    }
    return c;
}

void abrirCadastroDeCliente(QWidget* pai) {
    TFrmCdCliente form(contextoCadastroClienteDoCaixa(), pai);
    form.exec();
}
