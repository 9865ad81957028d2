#include "cmd/kelplay/classic/classic_host.h"

namespace kelplay {

base::Result<std::unique_ptr<classicGame>> openClassic(base::ViewPtr data, frameSurface& target) {
  BASE_ASSIGN_OR_RETURN(classic::Picture picture, classic::LoadTitle(*data));
  BASE_ASSIGN_OR_RETURN(auto palette, classic::LoadPalette(*data, "PALET.DAT"));
  BASE_ASSIGN_OR_RETURN(classic::Tiles tiles, classic::LoadTiles(*data, palette));
  BASE_ASSIGN_OR_RETURN(std::optional<messageFont> font, loadGameFont(*data));
  BASE_ASSIGN_OR_RETURN(image title, image::FromPaletted(target, picture));

  auto host = std::make_unique<classicGame>();
  host->data = std::move(data);
  host->tiles = std::move(tiles);
  host->title = std::move(title);
  if (font) {
    host->font = std::move(*font);
  } else {
    host->font.bold = true;
  }
  return host;
}

void classicGame::close() {
  if (play) play->Close();
  if (audio) audio->close();
}

}  // namespace kelplay
