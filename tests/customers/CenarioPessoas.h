#pragma once
// People of the recipient tests: the default consumers, customers (an
// individual in the issuer's state, a company in another state, one without an
// address), a supplier, an inactive customer and three employees.

#include "tests/fixtures/ModuloDeTeste.h"

#include <QString>

namespace cenario {

// Valid documents.
inline const QString CPF_JOSE = QStringLiteral("12345678909");
inline const QString CPF_ANA = QStringLiteral("11144477735");
inline const QString CNPJ_MERCADO = QStringLiteral("11222333000181");

inline void criarPessoas(ModuloDeTeste& m) {
    auto x = [&](const char* sql) { m.executar(QString::fromUtf8(sql)); };
    // Inactive consumer of lowest code, the active default consumer, a second one.
    x("insert into Pessoa (cdPessoa, nmPessoa, existir, Ser, dsAtivo) values (2, 'CONSUMIDOR ANTIGO', 'F', 'C', 'N')");
    x("insert into Pessoa (cdPessoa, nmPessoa, existir, Ser, dsAtivo) values (3, 'Consumidor |Final', 'F', 'C', 'S')");
    x("insert into Pessoa (cdPessoa, nmPessoa, existir, Ser, dsAtivo) values (7, 'CONSUMIDOR BALCAO', 'F', 'C', 'S')");
    x("insert into Cliente (cdPessoa, dsAtacado) values (3, 'N')");
    x("insert into Cliente (cdPessoa) values (7)");

    // An individual customer of the issuer's state: cash only, wholesale,
    // exempt, seller 50, type VAREJO.
    m.executar(QStringLiteral("insert into Pessoa (cdPessoa, nmPessoa, existir, Ser, dsAtivo, dsEmailNfe) "
                              "values (10, 'JOSÉ DA SILVA', 'F', 'C', 'S', :email)"),
               {{"email", QString(QStringLiteral("jose") + QChar(31) + QStringLiteral("@ex.com  é"))}});
    x("insert into P_Fisica (cdPessoa, dsCPF) values (10, '12345678909')");
    x("insert into Cliente (cdPessoa, dsAtacado, DSVISTA, dsIsento, cdPessoa_1, cdCodigo) "
      "values (10, 'S', 'S', 'S', 50, 1)");
    x("insert into TpCliente (cdCodigo, nmTipo) values (1, 'VAREJO')");
    x("insert into Endereco (cdPessoa, nmLogradouro, nrNumero, dsBairro, dsCidade, cdMunicipio, dsUF, dsCEP) "
      "values (10, 'RUA SÃO JOÃO', '12', 'FAROL', 'MACEIÓ', '2704302', 'AL', '57000000')");
    x("insert into Telefone (cdPessoa, nmTelefone) values (10, '(82) 3333-4444')");

    // A company customer in another state.
    x("insert into Pessoa (cdPessoa, nmPessoa, existir, Ser, dsAtivo) values (20, 'MERCADO BOM', 'J', 'C', 'S')");
    x("insert into P_Juridica (cdPessoa, CGC, nmRazao) values (20, '11222333000181', 'MERCADO BOM LTDA')");
    x("insert into Cliente (cdPessoa, dsAtacado, DSVISTA, cdPessoa_1) values (20, 'N', 'N', 51)");
    x("insert into Endereco (cdPessoa, nmLogradouro, nrNumero, dsBairro, dsCidade, cdMunicipio, dsUF, dsCEP) "
      "values (20, 'AV BRASIL', '100', 'CENTRO', 'ARACAJU', '2800308', 'SE', '49000000')");

    // A supplier individual with an 11-digit document; not a customer.
    x("insert into Pessoa (cdPessoa, nmPessoa, existir, Ser, dsAtivo) values (30, 'FORNECEDOR X', 'F', 'F', 'S')");
    x("insert into P_Fisica (cdPessoa, dsCPF) values (30, '98765432100')");
    x("insert into Endereco (cdPessoa, nmLogradouro, dsUF) values (30, 'RUA FORA', 'EX')");

    // An inactive customer and a customer without an address.
    x("insert into Pessoa (cdPessoa, nmPessoa, existir, Ser, dsAtivo) values (40, 'JOSEFA INATIVA', 'F', 'C', 'N')");
    x("insert into P_Fisica (cdPessoa, dsCPF) values (40, '00000000191')");
    x("insert into Cliente (cdPessoa) values (40)");
    x("insert into Pessoa (cdPessoa, nmPessoa, existir, Ser, dsAtivo) values (60, 'ANA SEM ENDERECO', 'F', 'C', 'S')");
    x("insert into P_Fisica (cdPessoa, dsCPF) values (60, '11144477735')");
    x("insert into Cliente (cdPessoa) values (60)");

    // Employees: two sellers' roles and a manager.
    x("insert into Cargo (cdCargo, nmCargo) values (1, 'VENDEDOR')");
    x("insert into Cargo (cdCargo, nmCargo) values (2, 'CAIXA')");
    x("insert into Cargo (cdCargo, nmCargo) values (3, 'GERENTE')");
    x("insert into Pessoa (cdPessoa, nmPessoa, existir, Ser, dsAtivo) values (50, 'Maria Vendedora', 'F', 'U', 'S')");
    x("insert into Pessoa (cdPessoa, nmPessoa, existir, Ser, dsAtivo) values (51, 'PEDRO CAIXA', 'F', 'U', 'S')");
    x("insert into Pessoa (cdPessoa, nmPessoa, existir, Ser, dsAtivo) values (52, 'GINA GERENTE', 'F', 'U', 'S')");
    x("insert into Funcionario (cdPessoa, cdCargo) values (50, 1)");
    x("insert into Funcionario (cdPessoa, cdCargo) values (51, 2)");
    x("insert into Funcionario (cdPessoa, cdCargo) values (52, 3)");
}

} // namespace cenario
