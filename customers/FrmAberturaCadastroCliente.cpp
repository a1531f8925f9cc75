// The door of the customer register from the till: the shift's values and
// the installation's switches for the form.

#include "core/DataModulo.h"
#include "customers/CdCliente.h"
#include "customers/TelaVendaClientes.h"

// Without a sale screen only the connection is filled in, and the other fields keep the defaults
// of TContextoCadastroCliente.
TContextoCadastroCliente contextoCadastroClienteDoCaixa() {
    TContextoCadastroCliente c;
    c.conexao = &DModulo->Conexao;
    if (const ITelaVendaClientes* tela = telaVendaClientes()) {
        const TConfiguracoesPrincipal& cfg = tela->configuracoesDoTurno();
        const TTurno& turno = tela->turnoDoCaixa();
        const PerfilInstalacao& perfil = tela->perfilDoTurno();
        // Points into the till's shift instead of copying it, so the shift must outlive the form
        // that receives this context.
        c.permissoes = &turno.permissoes;
        c.codigoOperador = turno.codigoOperador;
        try {
            c.dataNegocio = tela->dataDoNegocio().date();
        } catch (const std::exception&) {
            // A business date that cannot be read does not stop the register from opening: the
            // computer's date takes its place.
            c.dataNegocio = QDate::currentDate();
        }
        c.cep.proxyHost = turno.proxyNFe;
        c.cep.proxyUsuario = turno.proxyUsuario;
        c.cep.proxySenha = turno.proxySenha;
        c.contratos = perfil.contratosDeClientes;
        c.descontoContasAReceber = perfil.descontoContasAReceber;
        c.matrizDoCliente = perfil.matrizDoCliente;
        c.descontoCliente = cfg.vDescontoCliente;
        // Blanks and case are ignored, so " s" also counts as "S".
        c.simplesNacional = cfg.vTipoEmpresa.trimmed().toUpper() == QLatin1String("S");
        c.limiteCredito = cfg.vLimiteCredito;
    }
    return c;
}

void abrirCadastroDeCliente(QWidget* pai) {
    TFrmCdCliente form(contextoCadastroClienteDoCaixa(), pai);
    form.exec();
}
