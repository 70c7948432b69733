/*
 * Answers the update command with one information box. The feed address only chooses between two
 * texts, by being empty or not; it is neither contacted nor displayed.
 */
#include "src/UpdateNotice.h"

#include "Common/prompts/Prompts.h"

QString UpdateNotice::text(const QString& feedUrl) {
  if (feedUrl.isEmpty()) {
    return tr("Updates are not looked up in this build of Tavri Lab: it has no update feed to ask, and it "
              "never downloads or installs anything.");
  }
  return tr("This build of Tavri Lab does not download or install updates: install a newer release the way "
            "you installed this one.");
}

void UpdateNotice::show(QWidget* parent, const QString& feedUrl) {
  prompts().information(parent, tr("Check for Updates"), text(feedUrl));
}
