/*
 * Seeds the rows that customer tests search, filter and compare against, one plain insert at a
 * time. The caller passes in the function that runs each statement, so this header opens no
 * connection and starts no transaction itself. Look-ups and employees go in first, then each
 * customer as a Pessoa row followed by the rows that hang on its code. All codes are fixed, so the
 * function is meant to run once on tables that don't hold them yet.
 */
#pragma once
// Five customers of the register's tests, with the look-ups the form reads:
//   101 ANA MARIA          individual, seller 50, two telephones, São Paulo
//   102 JOAO D'AVILA       individual, seller 120, Bela Vista, São Paulo
//   103 MERCADO 100% BOM   company, wholesale, seller 12, Rio de Janeiro
//   120 BRUNO_INATIVO      individual, inactive, no address
//   1234 CARLA SOUZA       individual, type 2, seller 1, Campinas
// and customer types, regions, states, municipalities, sellers and a technician.

#include <QString>

#include <functional>

namespace cenario {

// The inserts below repeat these digits as literals instead of using the constants, so a change
// here must be made there too. The check digits are right: for 111444777 the weighted sum is 162,
// 162 mod 11 is 8, and 11 - 8 gives the 3; the second sum, 204, leaves 6 and gives the 5.
inline const QString CPF_ANA_MARIA = QStringLiteral("11144477735");
inline const QString CPF_JOAO = QStringLiteral("12345678909");
inline const QString CNPJ_MERCADO_BOM = QStringLiteral("11222333000181");

inline void criarClientes(const std::function<void(const QString&)>& executar) {
    auto x = [&](const char* sql) { executar(QString::fromUtf8(sql)); };
    x("insert into TpCliente (cdCodigo, nmTipo) values (1, 'VAREJO')");
    x("insert into TpCliente (cdCodigo, nmTipo) values (2, 'CONDOMINIO')");
    x("insert into Regiao (cdRegiao, dsRegiao) values (1, 'CENTRO')");
    x("insert into Regiao (cdRegiao, dsRegiao) values (2, 'ZONA SUL')");
    x("insert into Estado (dsUF, nmEstado) values ('SP', 'SAO PAULO')");
    x("insert into Estado (dsUF, nmEstado) values ('RJ', 'RIO DE JANEIRO')");
    x("insert into Municipio (cdMunicipio, dsMunicipio, dsUF) values ('3550308', 'SAO PAULO', 'SP')");
    x("insert into Municipio (cdMunicipio, dsMunicipio, dsUF) values ('3509502', 'CAMPINAS', 'SP')");
    x("insert into Municipio (cdMunicipio, dsMunicipio, dsUF) values ('3304557', 'RIO DE JANEIRO', 'RJ')");
    x("insert into Cargo (cdCargo, nmCargo) values (1, 'VENDEDOR')");
    x("insert into Cargo (cdCargo, nmCargo) values (2, 'ATENDENTE')");
    // The accented letter is why the statements are read as UTF-8 before they are run.
    x("insert into Cargo (cdCargo, nmCargo) values (3, 'TÉCNICO')");
    // Employees share the Pessoa table with customers and are told apart by Ser 'U' against 'C'.
    // Of the sellers named by the customers below, only 50 has an employee row here.
    x("insert into Pessoa (cdPessoa, nmPessoa, existir, Ser, dsAtivo) values (50, 'MARIA VENDEDORA', 'F', 'U', 'S')");
    x("insert into Pessoa (cdPessoa, nmPessoa, existir, Ser, dsAtivo) values (51, 'PEDRO ATENDENTE', 'F', 'U', 'S')");
    x("insert into Pessoa (cdPessoa, nmPessoa, existir, Ser, dsAtivo) values (52, 'TIAGO TECNICO', 'F', 'U', 'S')");
    x("insert into Funcionario (cdPessoa, cdCargo) values (50, 1)");
    x("insert into Funcionario (cdPessoa, cdCargo) values (51, 2)");
    x("insert into Funcionario (cdPessoa, cdCargo) values (52, 3)");

    // A search for names starting with ANA also meets person 900 at the end, who has Ser 'F' and
    // no Cliente row.
    x("insert into Pessoa (cdPessoa, nmPessoa, existir, Ser, dsAtivo, dtCadastro, dsEmail) values "
      "(101, 'ANA MARIA', 'F', 'C', 'S', '2024-01-10 00:00:00.000', 'ana@exemplo.com')");
    x("insert into P_Fisica (cdPessoa, dsCPF, dtNascimento, dsNaturalidade) values "
      "(101, '11144477735', '1990-05-10 00:00:00.000', 'NINA')");
    x("insert into Cliente (cdPessoa, dsAtacado, dsExcluir, cdCodigo, cdRegiao, cdPessoa_1, dsLimCredito, "
      "dsPublicoPrivado) values (101, 'N', 'S', 1, 1, 50, 500, 'I')");
    x("insert into Endereco (cdPessoa, nmLogradouro, nrNumero, dsBairro, dsCidade, cdMunicipio, dsUF, dsCEP) "
      "values (101, 'RUA DAS FLORES', '10', 'CENTRO', 'SAO PAULO', '3550308', 'SP', '01001000')");
    // Telephone codes 1 and 2 are taken here, so a test adding its own needs other codes.
    x("insert into Telefone (cdTelefone, cdPessoa, nmTelefone, dsRamal, dsTelefone) values "
      "(1, 101, '11 9999-0001', '', 'CELULAR')");
    x("insert into Telefone (cdTelefone, cdPessoa, nmTelefone, dsRamal, dsTelefone) values "
      "(2, 101, '11 3333-0002', '12', 'COMERCIAL')");

    // The doubled quote is SQL escaping; the stored name has a single apostrophe.
    x("insert into Pessoa (cdPessoa, nmPessoa, existir, Ser, dsAtivo, dtCadastro) values "
      "(102, 'JOAO D''AVILA', 'F', 'C', 'S', '2024-02-20 00:00:00.000')");
    x("insert into P_Fisica (cdPessoa, dsCPF, dtNascimento) values (102, '12345678909', '1985-01-01 00:00:00.000')");
    // Seller 120 is also the code of a customer inserted further down, so a look-up by that number
    // must know which column it reads.
    x("insert into Cliente (cdPessoa, dsAtacado, dsExcluir, cdCodigo, cdRegiao, cdPessoa_1, dsLimCredito, "
      "dsPublicoPrivado) values (102, 'N', 'S', 1, 2, 120, 0, 'I')");
    x("insert into Endereco (cdPessoa, nmLogradouro, nrNumero, dsBairro, dsCidade, cdMunicipio, dsUF, dsCEP) "
      "values (102, 'AVENIDA PAULISTA', '1000', 'BELA VISTA', 'SAO PAULO', '3550308', 'SP', '01310100')");

    // The % in the name is a LIKE wildcard, so a search must escape it to match it literally.
    x("insert into Pessoa (cdPessoa, nmPessoa, existir, Ser, dsAtivo, dtCadastro) values "
      "(103, 'MERCADO 100% BOM', 'J', 'C', 'S', '2024-03-05 00:00:00.000')");
    x("insert into P_Juridica (cdPessoa, CGC, nmRazao, nmContato, dsInscricaoEstadual) values "
      "(103, '11222333000181', 'MERCADO BOM LTDA', 'SEU ZE', '123456')");
    x("insert into Cliente (cdPessoa, dsAtacado, dsExcluir, cdCodigo, cdRegiao, cdPessoa_1, dsLimCredito, "
      "dsPublicoPrivado) values (103, 'S', 'S', 1, 1, 12, 2500.5, 'I')");
    // District CENTRO is also that of customer 101, in another city, so a filter on district alone
    // finds both.
    x("insert into Endereco (cdPessoa, nmLogradouro, nrNumero, dsBairro, dsCidade, cdMunicipio, dsUF, dsCEP) "
      "values (103, 'RUA DO PORTO', '5', 'CENTRO', 'RIO DE JANEIRO', '3304557', 'RJ', '20000000')");

    // The underscore is a LIKE wildcard too, standing for any one character unless escaped.
    x("insert into Pessoa (cdPessoa, nmPessoa, existir, Ser, dsAtivo, dtCadastro) values "
      "(120, 'BRUNO_INATIVO', 'F', 'C', 'N', '2023-06-01 00:00:00.000')");
    x("insert into P_Fisica (cdPessoa, dsCPF, dtNascimento) values (120, '', '1985-01-02 00:00:00.000')");
    // Region and credit limit are left to the column defaults, and no Endereco row follows: an
    // inner join on addresses would drop this customer.
    x("insert into Cliente (cdPessoa, dsAtacado, dsExcluir, cdCodigo, cdPessoa_1) values (120, 'N', 'N', 1, 0)");

    x("insert into Pessoa (cdPessoa, nmPessoa, existir, Ser, dsAtivo, dtCadastro) values "
      "(1234, 'CARLA SOUZA', 'F', 'C', 'S', '2024-03-06 00:00:00.000')");
    x("insert into P_Fisica (cdPessoa, dsCPF) values (1234, '')");
    // The credit limit is left out here, whereas customer 102 has an explicit 0.
    x("insert into Cliente (cdPessoa, dsAtacado, dsExcluir, cdCodigo, cdRegiao, cdPessoa_1, dsPublicoPrivado, "
      "nrDiaVenc) values (1234, 'N', 'S', 2, 2, 1, '2', 10)");
    x("insert into Endereco (cdPessoa, nmLogradouro, nrNumero, dsBairro, dsCidade, cdMunicipio, dsUF, dsCEP) "
      "values (1234, 'RUA BARAO', '7', 'CAMBUI', 'CAMPINAS', '3509502', 'SP', '13000000')");

    // Someone who is not a customer.
    x("insert into Pessoa (cdPessoa, nmPessoa, existir, Ser, dsAtivo) values (900, 'ANA FORNECEDORA', 'F', 'F', 'S')");
}

} // namespace cenario
