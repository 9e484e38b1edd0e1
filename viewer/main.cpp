#include "fQuorvin.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QTimer>

int main(int argc, char* argv[])
{
  QApplication application(argc, argv);
  // Heads the error box.
  QGuiApplication::setApplicationDisplayName(QStringLiteral("Quorvin"));

  QCommandLineParser arguments;
  arguments.setApplicationDescription(
      QStringLiteral("Looks inside SWF movies and swaps the pictures stored in them."));
  arguments.addHelpOption();
  arguments.addPositionalArgument(QStringLiteral("movie"),
                                  QStringLiteral("An SWF movie to open at start."),
                                  QStringLiteral("[movie]"));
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
