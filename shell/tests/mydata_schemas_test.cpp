// A new installation on a new database: the tax platform's schemas lie beside the
// program where the myDATA settings name them, and a platform document checks
// against them.

#include <tax/mydata/MyDataInvoiceBuilder.h>
#include <tax/mydata/MyDataXML.h>
#include <tax/mydata/XSDValidator.h>

#include <testsupport/datamodfixture.h>

#include <core/appfolder.h>

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

namespace {

class NewInstallationSchemas : public DataModTest
{
};

TEST_F(NewInstallationSchemas, TheInvoiceSchemaTheSettingsNameIsThereAndChecksAnInvoice)
{
    // The program folder of an installation: the build puts the program and this
    // test side by side (the fixture points the program folder at a temporary one).
    const QString testFolder = ProgramFolder();
    SetProgramFolder(QCoreApplication::applicationDirPath());
    const QString xsd = MyDataSchemaFile(TMyDataInvoiceBuilder::InvoiceSchemaSetting());
    SetProgramFolder(testFolder);
    ASSERT_TRUE(QFileInfo(xsd).isFile()) << xsd.toStdString();
    QFile invoice(QStringLiteral(HESTOVA_MYDATA_TEST_DATA "/retail-receipt.xml"));
    ASSERT_TRUE(invoice.open(QIODevice::ReadOnly));
    TXSDValidator validator;
    ASSERT_TRUE(validator.AddSchema(xsd)) << validator.ErrorText().toStdString();
    ASSERT_TRUE(validator.LoadXml(invoice.readAll())) << validator.ErrorText().toStdString();
    EXPECT_TRUE(validator.Validate()) << validator.ErrorText().toStdString();
}

} // namespace
