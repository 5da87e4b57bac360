SET NOCOUNT ON;
SET XACT_ABORT ON;
BEGIN TRANSACTION;
CREATE TABLE [test people] (
    [category] NVARCHAR(MAX),
    [gender] NVARCHAR(MAX),
    [given_name] NVARCHAR(MAX),
    [middle_initial] NVARCHAR(MAX),
    [surname] NVARCHAR(MAX),
    [name] NVARCHAR(MAX),
    [email] NVARCHAR(MAX),
    [username] NVARCHAR(MAX),
    [birthdate] DATE,
    [age] INT,
    [phone_e164] NVARCHAR(MAX),
    [country_code] NVARCHAR(MAX),
    [national_id] NVARCHAR(MAX),
    [national_id_kind] NVARCHAR(MAX),
    [bank_account] NVARCHAR(MAX),
    [bank_account_kind] NVARCHAR(MAX)
);
INSERT INTO [test people] ([category], [gender], [given_name], [middle_initial], [surname], [name], [email], [username], [birthdate], [age], [phone_e164], [country_code], [national_id], [national_id_kind], [bank_account], [bank_account_kind]) VALUES
(N'Icelandic', N'female', N'Guðný', N'A', N'Björnsdóttir', N'Guðný Björnsdóttir', N'gudny_bjornsdottir@example.org', N'gudny_bjornsdottir', '2006-12-02', 20, N'+35898723302', N'FI', N'021206A8586', N'henkilötunnus', N'FI5010067251767593', N'IBAN'),
(N'Slovenian', N'male', N'Franc', N'F', N'Kovač', N'Franc Kovač', N'franckovac@example.org', N'franckovac', '1958-10-04', 68, N'+442088246386', N'GB', N'EL 03 64 68 D', N'National Insurance number', N'GB58NAIA07011648222255', N'IBAN'),
(N'Australian', N'female', N'Robyn', N'J', N'Hunt', N'Robyn Hunt', N'robynhunt98@example.org', N'robynhunt98', '1983-12-20', 42, N'+3613289626', N'HU', N'2-831220-4895', N'személyi szám', N'HU20116259445263476705911864', N'IBAN');
INSERT INTO [test people] ([category], [gender], [given_name], [middle_initial], [surname], [name], [email], [username], [birthdate], [age], [phone_e164], [country_code], [national_id], [national_id_kind], [bank_account], [bank_account_kind]) VALUES
(N'Chechen', N'female', N'Khadizhat', N'F', N'Aliyeva', N'Khadizhat Aliyeva', N'khadizhat.aliyeva@example.com', N'khadizhat.aliyeva', '1995-07-19', 31, N'+3726036724', N'EE', N'49507194390', N'isikukood', N'EE142200225152629745', N'IBAN'),
(N'French', N'male', N'Fabien', N'L', N'Chauvin', N'Fabien Chauvin', N'fabienchauvin75@example.net', N'fabienchauvin75', '1968-06-29', 58, N'+59847338860', N'UY', N'1.998.498-6', N'cédula de identidad', N'153 3733870774', N'BCU');
COMMIT TRANSACTION;
