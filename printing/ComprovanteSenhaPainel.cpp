/*
 * Prints the ticket with a sale's panel number: the lines are built by one function, and the other
 * writes them to the text file and then starts an external command to print it.
 */
#include "printing/ComprovanteSenhaPainel.h"

#include "core/Funcoes.h"
#include "core/Objetos.h"
#include "platform/money/TextoDecimal.h"
#include "platform/ui/Mensagem.h"

#include <QFileInfo>

QStringList linhasSenhaPainel(const QString& senha, const QString& data, const QString& hora,
                              const TLista<TItemNF>* itens, const QString& observacao) {
    const QString tracos(44, QLatin1Char('-'));
    QStringList l{QStringLiteral("SENHA: ") + senha + QStringLiteral("    ") + data + QStringLiteral("  ") + hora, tracos,
                  QStringLiteral("Qtd  Codigo Descricao                       "), tracos};
    // A null list is accepted: the ticket then has its titles and remarks but no items. Quantity,
    // code and description are separated by single spaces, neither padded nor cut.
    if (itens)
        for (const TItemNF* item : *itens)
            l << decimal::arredondarDouble(item->_quantidade, 2) + QLatin1Char(' ') + item->_codigo +
                     QLatin1Char(' ') + item->_descricao;
    l << tracos << QStringLiteral("Observações:") << observacao << QStringLiteral(" ") << QStringLiteral(" ")
      << QStringLiteral(" ") << QStringLiteral(" ") << CORTE_TEXTO;
    return l;
}

void imprimirSenhaPainel(TImpressaoComprovantes& imp, const QString& senha, const QString& data, const QString& hora,
                         const TLista<TItemNF>* itens, const QString& observacao) {
    const QStringList linhas = linhasSenhaPainel(senha, data, hora, itens, observacao);
    imp.dormir(2000);
    imp.gravarTexto(linhas.join(QStringLiteral("\r\n")));
    // The command is checked only after the text was written, so when it is missing the file
    // already holds this ticket.
    const QString comando = imp.caminhoComandoSenha();
    if (!QFileInfo(comando).isFile()) {
        // Told here; nothing else to run.
        ui::mostrar({QStringLiteral("Para imprimir a senha é necessário o arquivo PrintSenha.bat"),
                     QStringLiteral("Impressão de senha"), ui::Icone::Informacao, ui::Botoes::Ok, ui::Resposta::Ok});
        return;
    }
    // The command receives none of the ticket's data, so the text file must be complete before
    // this call.
    imp.executarComando(comando);
}
