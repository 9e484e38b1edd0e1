#include "fQuorvin.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QTimer>

#include <string_view>

namespace {

// Whether the arguments ask only for text: help or the version, which need
// no display.
bool AsksForText(int argc, char* argv[])
{
  for (int i = 1; i < argc; ++i) {
    const std::string_view argument = argv[i];
    if (argument == "-h" || argument == "--help" || argument == "--help-all" ||
        argument == "-v" || argument == "--version")
      return true;
  }
  return false;
}

void DescribeArguments(QCommandLineParser& arguments)
{
  arguments.setApplicationDescription(
      QStringLiteral("Looks inside SWF movies and swaps the pictures stored in them."));
  arguments.addHelpOption();
  arguments.addVersionOption();
  arguments.addPositionalArgument(QStringLiteral("movie"),
                                  QStringLiteral("An SWF movie to open at start."),
                                  QStringLiteral("[movie]"));
}

} // namespace

int main(int argc, char* argv[])
{
  QCoreApplication::setApplicationVersion(QStringLiteral(QUORVIN_VERSION));
  if (AsksForText(argc, argv)) {
    // Prints and ends the program without a window system.
    QCoreApplication text(argc, argv);
    QCommandLineParser arguments;
    DescribeArguments(arguments);
    arguments.process(text);
    return 0;
  }
  QApplication application(argc, argv);
  // Heads the error box.
  QGuiApplication::setApplicationDisplayName(QStringLiteral("Quorvin"));

  QCommandLineParser arguments;
  DescribeArguments(arguments);
  arguments.process(application);
  const QStringList movies = arguments.positionalArguments();
  if (movies.size() > 1)
    arguments.showHelp(2);

  TFormQuorvin FormQuorvin;
  FormQuorvin.show();
  // Once the window is up, so that an error box shows over it.
  if (!movies.isEmpty())
    QTimer::singleShot(0, &FormQuorvin,
                       [&FormQuorvin, &movies] { FormQuorvin.OpenMovieFromOutside(movies[0]); });
  return application.exec();
}
