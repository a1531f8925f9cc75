// The sale screen's product look-up and its product search opener.

#include "core/DataModulo.h"
#include "core/TeclaEnter.h"
#include "sale/nfe/FrmDestinatario.h"
#include "platform/Excecao.h"
#include "platform/ui/Mensagem.h"
#include "sale/items/ConsultaProduto.h"
#include "sale/dialogs/FrmConsultaProduto.h"
#include "sale/screen/FrmPrincipal.h"

#include <QTabWidget>

// The look-up object is created at the first call, which therefore needs DModulo to exist, and is
// then kept. Later calls get the same object, so callers share one look-up and its state.
TConsultaProduto& TPrincipal::ADOSPQryProduto() {
    if (!consultaProduto_) consultaProduto_ = std::make_shared<TConsultaProduto>(DModulo->Conexao);
    return *consultaProduto_;
}

QString TPrincipal::selecionarProduto(const QString& codigoProcura, const QString& tipoItem, int pesquisarPor,
                                      const QString& ativos) {
    return ADOSPQryProduto().selecionarProduto(codigoProcura, tipoItem, pesquisarPor, ativos);
}

void TPrincipal::abrirConsultaProduto() {
    // The hook is off while the search is open. The last line turns it on without looking at its
    // former state, so it is on after this method even if the caller had it off.
    NaoProcessaMsg();
    try {
        TContextoPesquisaProduto contexto;
        // Every tab other than the NF-e one counts as the sale tab; this also decides which fields
        // receive the product.
        contexto.abaVenda = pgcNFC->currentWidget() != tsNFE;
        contexto.temDestinatario = dest != nullptr;
        contexto.precoDeVarejo = precoDeVarejo;
        contexto.formDestinatarioExiste = FrmDestinatario != nullptr;
        // A negative natureza is raised to 0, so -1 arrives as 0, the same value as when the
        // recipient form doesn't exist.
        contexto.natureza = FrmDestinatario ? std::max(FrmDestinatario->natureza(), 0) : 0;
        contexto.vCasasPreco = vCasasPreco;
        contexto.vCasasQtd = vCasasQtd;
        contexto.isAtacarejo = isAtacarejo;
        contexto.codigoPelaReferencia = perfil.codigoPelaReferencia || perfil.procurarProdutoPelaReferenciaInterna;
        contexto.temPrevendaCarregada = listaDePrevendas && !listaDePrevendas->isEmpty();

        // The search gets pointers to the current tab's own fields. The unit field is given only
        // on the NF-e tab.
        TCamposProdutoEscolhido campos;
        if (contexto.abaVenda) {
            campos.codigo = edtCodigoC;
            campos.descricao = edtCaixaLivreC;
            campos.preco = edtPrecoC;
        } else {
            campos.codigo = EdtCodigo;
            campos.descricao = EdtDescricao;
            campos.preco = EdtPreco;
            campos.unidade = EdtUnd;
        }
        TFrmConsultaProduto consulta(DModulo->Conexao, contexto, campos, this);
        consulta.exec();
    } catch (const std::exception& e) {
        // The search could not be opened: told and logged; the sale goes on
        // as it was.
        qWarning("Consulta de produtos: %s", qUtf8Printable(mensagemDe(e)));
        ui::aviso(QStringLiteral("A consulta de produtos não pôde ser aberta.\rMotivo: ") + mensagemDe(e),
                  QStringLiteral("Atenção"));
    }
    ProcessaMsg();
}
