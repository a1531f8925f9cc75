/*
 * Opens two choices of the menu over the sale screen: the order reprint and the restore of a note.
 * The restore asks for the source and leaves the work to RestauracaoNota, returning whether the
 * menu must close.
 */
#include "sale/screen/TelasOutrasOpcoes.h"

#include "platform/Excecao.h"
#include "platform/ui/MensagemRotulada.h"
#include "sale/screen/FrmPrincipal.h"
#include "sale/nfe/FrmReimpNFContinuo.h"
#include "sale/screen/RestauracaoNota.h"

#include <memory>

void abrirReimpressaoPedido(TPrincipal& principal, QWidget* menu) {
    auto forma = std::make_unique<TFormReimpNFContinuo>(principal, menu);
    forma->exec();
}

bool restaurarNotaNaTela(TPrincipal& principal, QWidget* menu) {
    // Checked before the question, so the operator does not choose a source in vain; each restore
    // checks again for itself.
    if (!telaLivreParaRestaurar(principal,
                                QStringLiteral("Não será possivel restaurar o XML pelo fato de um destinatário está "
                                               "selecionado. Clique no botão [F4] Cancelar da tela de emissão de nota.")))
        return false;
    const ui::Resposta r = ui::mostrarRotulada(
        {QStringLiteral("Qual o método de recuperação deseja utilizar?"), QStringLiteral("Recuperação de Nota"),
         ui::Icone::Pergunta, ui::Botoes::SimNao, ui::Resposta::Sim},
        {{ui::Resposta::Sim, QStringLiteral("NF-e salva"),
          QStringLiteral("Importar a NF-e salva neste computador. (Opção disponivel somente para NF-e)")},
         {ui::Resposta::Nao, QStringLiteral("XML"),
          QStringLiteral("Importar a nota fiscal do Xml de distribuição. (Opção disponivel somente para NF-e e NFC-e)")}},
        menu);
    if (r == ui::Resposta::Sim) return restaurarNotaSalva(principal, menu);
    // Any answer but Sim leads here. A cancelled dialog gives an empty path and ends without a
    // notice, the menu staying open.
    const QString arquivo = escolherArquivoXml(menu);
    if (arquivo.isEmpty()) return false;
    // The import tells its own failures and returns false; this catches only what escapes it.
    try {
        return importarXmlDistribuicao(principal, arquivo, menu);
    } catch (const std::exception&) {
        ui::aviso(QStringLiteral("Não foi possível realizar a importação, o arquivo selecionado não corresponde a um "
                                 "xml de distribuição."));
        return false;
    }
}
